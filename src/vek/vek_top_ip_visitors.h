#pragma once

#include "util/util_tlblocks.h"
#include "vek/vek_position.h"
#include "vek/vek_serializer.h"
#include "vek/vek_visitor_base.h"

/// Both visitors run under the top-level IP traversal, and borrow their arguments.

/// Counts the instances that TRN_TOP_IP_GENERATOR hands to its serializer.
class TRN_TOP_IP_COUNTER final : public VEK_VISITOR_BASE {
public:
    explicit TRN_TOP_IP_COUNTER(H2V_IANNSS* rtl_annss) : m_zord(rtl_annss->get_zord()) {}

    void leave_instance(H2V_IINSTANCE* instance) override;

    int get_count() const { return m_count; }

private:
    H2V_ZORD_VIEW& m_zord;
    int m_count = 0;
};

/// Hands each top-level block that is more than routing to the serializer. Unless `tlblocks` is null, it also enters
/// every block that has a uid or a position there, routing or not. An occurrence of a top-level block, routing or not,
/// that has no cell is an internal error.
class TRN_TOP_IP_GENERATOR final : public VEK_VISITOR_BASE {
public:
    TRN_TOP_IP_GENERATOR(VEK_IPOSITION& position, H2V_IANNSS* rtl_annss, VEK_ISERIALIZER& serializer,
                         UTIL::ITLBLOCKS_BUILDER* tlblocks, UTIL::SYMBOL_TABLE* rtl_symbols)
        : m_position(position),
          m_zord(rtl_annss->get_zord()),
          m_serializer(serializer),
          m_tlblocks(tlblocks),
          m_rtl_symbols(rtl_symbols) {}

    void leave_instance(H2V_IINSTANCE* instance) override;

private:
    [[noreturn]] static void fail_on_unplaced(const TRN_ITRAVERSE& walk, const H2V_IINSTANCE* instance);
    void add_uid(const H2V_IMODULE* master, UTIL::NODE node);

    VEK_IPOSITION& m_position;
    H2V_ZORD_VIEW& m_zord;
    VEK_ISERIALIZER& m_serializer;
    UTIL::ITLBLOCKS_BUILDER* m_tlblocks;
    UTIL::SYMBOL_TABLE* m_rtl_symbols;
    // Reused for each block, whose uid is only looked up or entered in the symbol table.
    std::string m_uid;
};
