/*
 * Packs a file number and a line into one 32-bit value and finds the file's name through the
 * graph's file table.
 */
#include "h2v/h2v_fileline.h"

#include "h2v/h2v_graph.h"
#include "util/util_error.h"

NS_SYMBOL::SYM H2V_FILELINE::get_file(const H2V_IGRAPH* graph) const {
    return dynamic_cast<const H2V_GRAPH&>(*graph).get_filenames().at(m_value >> LINE_BITS);
}

void H2V_FILELINE::set(uint32_t file, uint32_t line) {
    TRN_CHECK_TEXT(file <= MAX_FILE, "File number cannot be greater than 0x00000FFF");
    TRN_CHECK_TEXT(line <= MAX_LINE, "Line number cannot be greater than 0x000FFFFF");
    m_value = file << LINE_BITS | line;
}
