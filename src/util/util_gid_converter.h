#pragma once

#include <trnvek/util_gid.h>

namespace UTIL {

/// The fields of a GID and nothing more, at first cleared. Whatever needs a grid or a type list is an internal error.
class BASE_GID_CONVERTER : public IGID_CONVERTER {
public:
    void clear() override { *this = BASE_GID_CONVERTER(); }
    bool is_valid() const override;
    bool equals(const IGID_CONVERTER& other) const override;

    bool decode_gid32(uint32_t value) override;
    uint32_t get_gid32() const override;
    /// Gives the invalid GID.
    void encode_gid32(uint32_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                      int length) const override;
    bool decode_gid64(uint64_t value) override;
    uint64_t get_gid64() const override;
    void encode_gid64(uint64_t* value, uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name,
                      int length) const override;

    void set(uint32_t x, uint32_t y, uint32_t z, uint32_t i, GCLASS gclass, SYM name, int length) final;
    void set_x(uint32_t x) final { m_x = x; }
    void set_y(uint32_t y) final { m_y = y; }
    void set_z(uint32_t z) final { m_z = z; }
    void set_i(uint32_t i) final { m_i = i; }
    void set_gclass(GCLASS gclass) final { m_gclass = gclass; }
    void set_name(SYM name) final { m_name = name; }
    void set_length(int length) final { m_length = length; }

    uint32_t get_x() const final { return m_x; }
    uint32_t get_y() const final { return m_y; }
    uint32_t get_z() const final { return m_z; }
    uint32_t get_i() const final { return m_i; }
    GCLASS get_gclass() const final { return m_gclass; }
    SYM get_name() const final { return m_name; }
    int get_length() const final { return m_length; }

    uint64_t get_k(uint64_t value) const override;
    void compose_gid64(uint64_t* value, uint32_t x, uint32_t y, uint32_t z, uint64_t k) const override;
    const IGID_TYPE& get_gid_type() const override;

private:
    uint32_t m_x = INVALID;
    uint32_t m_y = INVALID;
    uint32_t m_z = INVALID;
    uint32_t m_i = INVALID;
    GCLASS m_gclass = ::PB::GID_TYPE::INVALID;
    SYM m_name;
    int m_length = IGID_TYPE::LENGTH_INVALID;
};

/// A converter of a builder of 64-bit GIDs, which can tell whether its fields name a GID of that builder.
class BOUND_GID_CONVERTER : public BASE_GID_CONVERTER {
public:
    /// The fields packed, if the builder lists their type, the cell lies in its grid and i fits; else the invalid GID.
    virtual GID64 find_gid64() const = 0;
};

/// The converter that the stream operators of GID64 use, or null. Its builder owns it, and withdraws it when deleted.
extern BOUND_GID_CONVERTER* s_current_gid_converter;

}  // namespace UTIL
