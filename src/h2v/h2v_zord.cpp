#include "h2v/h2v_zord.h"

std::string h2v_blc_module_name(const PB::ZORD_MODULE& block) {
    const std::string name = NS_SYMBOL::SYM(block.logical_name()).str();
    const std::string implementation = NS_SYMBOL::SYM(block.logical_impl()).str();
    return implementation == "DEFAULT" ? name : name + "__" + implementation;
}
