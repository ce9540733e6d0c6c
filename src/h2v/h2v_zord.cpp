#include "h2v/h2v_zord.h"

std::string h2v_block_name(const PB::ZORD_MODULE& block, H2V_DASH dash) {
    const std::string name = NS_SYMBOL::SYM(block.logical_name()).str();
    const std::string implementation = NS_SYMBOL::SYM(block.logical_impl()).str();
    const bool is_default = implementation == "DEFAULT" || (dash == H2V_DASH::AS_DEFAULT && implementation == "-");
    return is_default ? name : name + "__" + implementation;
}
