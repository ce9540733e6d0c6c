/*
 * Fetches the ZORD records of an annotation set after a null check, and composes block names from
 * symbol numbers.
 */
#include "h2v/h2v_zord.h"

#include <absl/strings/str_cat.h>

#include "util/util_error.h"

H2V_ZORD_VIEW& h2v_zord_of(H2V_IANNSS* annotations, const char* member) {
    TRN_CHECK_TEXT(annotations != nullptr,
                   absl::StrCat("The annotation generator has a graph but no set: ", member, " is null"));
    return annotations->get_zord();
}

std::string h2v_block_name(const PB::ZORD_MODULE& block, H2V_DASH dash) {
    const std::string name = NS_SYMBOL::SYM(block.logical_name()).str();
    const std::string implementation = NS_SYMBOL::SYM(block.logical_impl()).str();
    // With the name "A" and the implementation "-", AS_DEFAULT yields "A" and AS_IMPLEMENTATION
    // yields "A__-".
    const bool is_default = implementation == "DEFAULT" || (dash == H2V_DASH::AS_DEFAULT && implementation == "-");
    return is_default ? name : name + "__" + implementation;
}
