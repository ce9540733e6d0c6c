/*
 * Turns the textual spellings of a mux (class, length, direction, stage) into protobuf values and
 * back. Two small tables hold the spellings, and lookups scan them for an exact match. Parameters
 * are written in a fixed order and read back by position and name, so writer and reader depend on
 * the same four constants. A mux can also be described by its instance name, which goes through
 * the same class table. Either way, a mux that is not a first stage must end up with a known type.
 */
#include "h2v/h2v_mux_description.h"

#include <string_view>
#include <utility>

#include <trnvek/h2v_annotation_gen.h>

#include "h2v/h2v_names.h"
#include "util/util_error.h"

namespace {

using TYPE = PB::MUX_DESCRIPTION;

// Several spellings may share one type, as L and LL do. Names that map to UNKNOWN are accepted
// ones without a type of their own, whereas a name not listed here fails in node_type_from_name.
// The merger writes enumerator names such as CLOCK_SEGMENT as CLASS, so those it can write must
// stay listed to be readable.
constexpr std::pair<std::string_view, TYPE::MUXTYPE> NODE_TYPES[] = {
    {"H", TYPE::H},
    {"V", TYPE::V},
    {"L", TYPE::LL},
    {"LL", TYPE::LL},
    {"LEIM", TYPE::LEIM},
    {"LEIM_FIRST_STAGE", TYPE::LEIM},
    {"LONG1", TYPE::WM},
    {"CLKMUX", TYPE::GLOBAL_LOCAL_SEL},
    {"CLOCK_SEGMENT", TYPE::CLOCK_SEGMENT},
    {"sb", TYPE::CLOCK_SEGMENT},
    {"sb_bi", TYPE::CLOCK_SEGMENT},
    {"sb_buf", TYPE::CLOCK_SEGMENT},
    {"sbmux_sp", TYPE::CLOCK_SEGMENT},
    {"sbmux_np", TYPE::CLOCK_SEGMENT},
    {"cs", TYPE::CLOCK_SPINE},
    {"vseam", TYPE::CLOCK_SEGMENT_TAP},
    {"vseam_bidir", TYPE::CLOCK_SEGMENT_TAP},
    {"hseam", TYPE::HORIZONTAL_CLOCK_SEGMENT},
    {"rc", TYPE::SCLK_TO_ROWCLK_BUF},
    {"dcm", TYPE::CC_DCM_GMUX_RE},
    {"CC_DCM_GMUX_RE", TYPE::CC_DCM_GMUX_RE},
    {"HIPI", TYPE::HIPI_LATCH},
    {"HIPI_LATCH", TYPE::HIPI_LATCH},
    {"TMUX", TYPE::HIPI_T_MUX},
    {"HIPI_T_MUX", TYPE::HIPI_T_MUX},
    {"PMUX", TYPE::HIPI_P_MUX},
    {"MMUX", TYPE::HIPI_M_MUX},
    {"HIPI_M_MUX", TYPE::HIPI_M_MUX},
    {"", TYPE::UNKNOWN},
    {"RED", TYPE::UNKNOWN},
    {"FRZBUF", TYPE::UNKNOWN},
    {"RPI", TYPE::UNKNOWN},
    {"TRI_DRV", TYPE::UNKNOWN},
    {"dft", TYPE::UNKNOWN},
};

constexpr std::pair<std::string_view, PB::ZORD_NET_DIRECTION> DIRECTIONS[] = {
    {"L", PB::ZORD_NET::LEFT}, {"R", PB::ZORD_NET::RIGHT}, {"U", PB::ZORD_NET::UP}, {"D", PB::ZORD_NET::DOWN}};

// The position is the zero-based index in mux_params; the ordinal says the same place in words,
// for the error message.
struct PARAM {
    int position;
    const char* ordinal;
    const char* name;
};

constexpr PARAM CLASS_PARAM = {0, "first", "CLASS"};
constexpr PARAM LENGTH_PARAM = {1, "second", "LENGTH"};
constexpr PARAM DIR_PARAM = {2, "third", "DIR"};
constexpr PARAM FIRST_STAGE_PARAM = {3, "forth", "IS_FIRST_STAGE"};

constexpr std::string_view INSTANCE_NAME_SEPARATOR = "_dolsgn_";

void add_param(PB::MUX_DESCRIPTION& description, const PARAM& param, const std::string& value) {
    PB::MUX_DESCRIPTION_PARAM* added = description.add_mux_params();
    added->set_name(param.name);
    added->set_value(value);
}

// Demands the parameter at its exact index, so the right names in another order fail too. The
// reference points into the description and lives no longer than it does.
const std::string& value_of(const PB::MUX_DESCRIPTION& description, const PARAM& param) {
    if (param.position >= description.mux_params_size() ||
        description.mux_params(param.position).name() != param.name) {
        TRN_FAIL("%s parameter of mux %s is wrong. should be %s.", param.ordinal, description.name(), param.name);
    }
    return description.mux_params(param.position).value();
}

/// False if the name has no separator left.
bool replace_separator_by_blank(std::string& name) {
    const size_t position = name.find(INSTANCE_NAME_SEPARATOR);
    if (position == std::string::npos) return false;
    name.replace(position, INSTANCE_NAME_SEPARATOR.size(), " ");
    return true;
}

}  // namespace

PB::MUX_DESCRIPTION_MUXTYPE node_type_from_name(const std::string& name) {
    for (const auto& [text, type] : NODE_TYPES) {
        if (text == name) return type;
    }
    TRN_FAIL("%s is an unsupported node type!", name);
}

PB::ZORD_NET_DIRECTION direction_from_letter(const std::string& letter) {
    for (const auto& [text, direction] : DIRECTIONS) {
        if (text == letter) return direction;
    }
    // An empty or unlisted letter is no error. h2v_letter_of_direction gives an empty string for
    // NO_DIR, so that value survives a round trip.
    return PB::ZORD_NET::NO_DIR;
}

std::string h2v_letter_of_direction(PB::ZORD_NET_DIRECTION direction) {
    for (const auto& [letter, candidate] : DIRECTIONS) {
        if (candidate == direction) return std::string(letter);
    }
    return {};
}

void mux_desc_from_instance_name(std::string name, PB::ZORD_MODULE_MUX_DESC& out) {
    out.set_is_first_stage(false);
    out.set_mux_type(TYPE::UNKNOWN);
    // For x_dolsgn_LEIM_dolsgn_1 the two replacements leave the words x, LEIM and 1, which gives
    // type LEIM and a first stage. A name without a separator keeps the defaults set above and
    // skips the check below.
    if (!replace_separator_by_blank(name)) return;
    replace_separator_by_blank(name);

    const auto [unused, type, stage] = h2v_first_words<3>(name);
    // The class dft has type UNKNOWN, so it must count as a first stage to pass the check below.
    out.set_is_first_stage(h2v_leading_integer(stage) != 0 || type == "dft");
    out.set_mux_type(node_type_from_name(type));
    TRN_CHECK_TEXT(out.is_first_stage() || out.mux_type() != TYPE::UNKNOWN,
                   "mux_desc->is_first_stage() || (mux_desc->mux_type() != PB::MUX_DESCRIPTION::UNKNOWN)");
}

// Expects a description without parameters: value_of looks at indexes 0 to 3, so a second set
// would not be read.
void h2v_add_mux_params(PB::MUX_DESCRIPTION& description, const std::string& mux_class, const std::string& length,
                        const std::string& dir, bool is_first_stage) {
    add_param(description, CLASS_PARAM, mux_class);
    add_param(description, LENGTH_PARAM, length);
    add_param(description, DIR_PARAM, dir);
    add_param(description, FIRST_STAGE_PARAM, is_first_stage ? "1" : "0");
}

PB::ZORD_MODULE_MUX_DESC h2v_mux_desc_from_params(const PB::MUX_DESCRIPTION& description) {
    PB::ZORD_MODULE_MUX_DESC desc;
    desc.set_is_template(true);
    desc.set_dir(direction_from_letter(value_of(description, DIR_PARAM)));
    desc.set_length(h2v_leading_integer(value_of(description, LENGTH_PARAM)));
    desc.set_mux_type(node_type_from_name(value_of(description, CLASS_PARAM)));
    desc.set_is_first_stage(h2v_leading_integer(value_of(description, FIRST_STAGE_PARAM)) != 0);
    if (desc.mux_type() == TYPE::UNKNOWN && !desc.is_first_stage()) {
        TRN_FAIL("Unknow mux type for module %s", description.name());
    }
    if (description.has_hipi_mux_type()) desc.set_hipi_mux_type(description.hipi_mux_type());
    return desc;
}

void h2v_add_mux_path(PB::MUX_DESCRIPTION& description, const std::string& in, const std::string& out,
                      bool is_hipi_path) {
    PB::MUX_DESCRIPTION_PATH* path = description.add_mux_paths();
    path->set_in(in);
    path->set_out(out);
    path->set_is_hipi_path(is_hipi_path);
}
