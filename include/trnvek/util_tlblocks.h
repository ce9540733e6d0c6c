#pragma once

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

#include <trnvek/export.h>
#include <trnvek/util_hierarchy.h>
#include <trnvek/util_mux_descriptions.h>

/// Where the muxes lie inside the top-level (TL) blocks of a device, and how each of their paths is selected.
/// Whatever a query refers to lives as long as its ITLBLOCKS. An index or a key that does not exist throws
/// std::out_of_range, unless something else is said.

namespace UTIL {

/// The instance names that lead from a mux module to one of its inner muxes, outermost first.
using SUBPATH = std::vector<SYM>;
/// What selects one path of a mux: for each inner mux on the way, the index of its subpath and the value it must take.
using PATH_SETTINGS = std::vector<std::pair<uint32_t, SYM>>;

/// An inner mux.
class ISUBATTRIBUTE {
public:
    virtual ~ISUBATTRIBUTE() = default;

    virtual const SUBPATH& get_subpath() const = 0;
};

class ISUBATTRIBUTES {
public:
    virtual ~ISUBATTRIBUTES() = default;

    virtual int get_n_subattributes() const = 0;
    virtual const ISUBATTRIBUTE& get_subattribute(int index) const = 0;
};

/// The value that one inner mux must take.
class ISUBATTRIBUTE_SETTING {
public:
    virtual ~ISUBATTRIBUTE_SETTING() = default;

    virtual uint32_t get_subattribute_index() const = 0;
    virtual SYM get_setting() const = 0;
};

class ISUBATTRIBUTE_SETTINGS {
public:
    virtual ~ISUBATTRIBUTE_SETTINGS() = default;

    virtual const ISUBATTRIBUTE_SETTING& get_subattribute_setting(int index) const = 0;
    virtual int get_n_subattribute_settings() const = 0;
};

/// One occurrence of a mux inside a TL block.
class ITLATTRIBUTE {
public:
    virtual ~ITLATTRIBUTE() = default;

    virtual MUX_INDEX get_mux_index() const = 0;
    /// The module of the mux.
    virtual MODULE_INDEX get_module_index() const = 0;
    /// Its position in its block, and among the attributes of all blocks.
    virtual uint32_t get_tlattribute_index() const = 0;
    virtual uint32_t get_tlblocks_index() const = 0;
    /// Both are counted from the block's module.
    virtual const IHIERARCHY::IPATH* get_path() const = 0;
    virtual NODE get_subnode() const = 0;
    /// 0 for a mux without settings, however many paths it has.
    virtual int get_n_path_settings() const = 0;
    virtual const ISUBATTRIBUTE_SETTINGS& get_path_settings(int path_index) const = 0;
    virtual const ISUBATTRIBUTES& get_subattributes() const = 0;
};

/// One occurrence of a TL block in the device.
class ITLINSTANCE {
public:
    virtual ~ITLINSTANCE() = default;

    virtual NODE get_node() const = 0;
    /// The `uid` of its flat instance, or else its module's name, "_r", its row, "_c" and its column of `bposition`.
    virtual SYM get_uid() const = 0;
};

/// A module that is placed in the device. Its attributes come in ascending order of subnode.
class ITLBLOCK {
public:
    virtual ~ITLBLOCK() = default;

    virtual MODULE_INDEX get_module_index() const = 0;
    virtual int get_n_tlinstances() const = 0;
    virtual const ITLINSTANCE& get_tlinstance(int index) const = 0;
    virtual int get_n_tlattributes() const = 0;
    virtual const ITLATTRIBUTE& get_tlattribute(int index) const = 0;
    virtual uint32_t get_tlattribute_index(NODE subnode) const = 0;
    virtual bool has_tlattributes() const = 0;
};

/// All TL blocks, in ascending order of module. A query before the floorplan is complete is an internal error.
class ITLBLOCKS {
public:
    static constexpr uint32_t TLBLOCK_INDEX_INVALID = UINT32_MAX;

    /// Splits the node of a mux occurrence into the TL instance around it and the attribute within that block.
    /// Borrows the blocks.
    class ITLSPLITTER {
    public:
        virtual ~ITLSPLITTER() = default;

        /// An internal error if the node lies in no TL instance; throws if it lies in one, but is no mux.
        virtual bool set_node(NODE node) = 0;
        virtual NODE get_node() const = 0;
        virtual const ITLBLOCKS* get_tlblocks() const = 0;
        /// That of the TL instance.
        virtual SYM get_uid() const = 0;
        /// Both are null until a node is set.
        virtual const ITLATTRIBUTE* get_tlattribute() const = 0;
        virtual const ISUBATTRIBUTES* get_subattributes() const = 0;
    };

    virtual ~ITLBLOCKS() = default;

    virtual int get_n_tlblocks() const = 0;
    virtual const ITLBLOCK& get_tlblock(int index) const = 0;
    /// The attributes of all blocks, block by block.
    virtual int get_n_tlattributes() const = 0;
    virtual const ITLATTRIBUTE* get_tlattribute(int index) const = 0;
    virtual uint32_t get_tlblock_index(MODULE_INDEX module) const = 0;
    virtual const IHIERARCHY* get_hierarchy() const = 0;

    /// These take any module; one that is no mux has MUX_INDEX_INVALID. The settings are in order of path.
    virtual bool is_top_level(MODULE_INDEX module) const = 0;
    virtual MUX_INDEX get_mux_index(MODULE_INDEX module) const = 0;
    virtual std::vector<SUBPATH> get_subpaths(MODULE_INDEX module) const = 0;
    virtual std::vector<PATH_SETTINGS> get_settings(MODULE_INDEX module) const = 0;

    /// The node of the TL instance around `node`, or INVALID_NODE. An internal error beyond the hierarchy.
    virtual NODE get_tlinstance_node(NODE node) const = 0;
    virtual SYM get_uid(NODE tlinstance_node) const = 0;
    /// The caller owns the result.
    virtual ITLSPLITTER* create_splitter() const = 0;
};

TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const ITLBLOCKS& blocks);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const ITLBLOCK& block);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const ITLATTRIBUTE& attribute);
TRNVEK_EXPORT std::ostream& operator<<(std::ostream& out, const ITLINSTANCE& instance);

}  // namespace UTIL
