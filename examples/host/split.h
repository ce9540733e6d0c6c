#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include <trnvek/trnvek.h>

/// The text of the GID that a translate database gives to a wire or to a port of a top-level block.
std::string gid_text(const VEK::ROUTING_GRAPH::NODE& node);

/// Traces edges back to their muxes. Borrows a complete database, which must be the one that was built or read last:
/// the library reads GID texts as that one's.
class EDGE_SPLITTER {
public:
    explicit EDGE_SPLITTER(const VEK::ITRANSLATE& translate);

    /// One of these lines, without its end, for the texts of two GIDs:
    ///
    ///     SOURCE DESTINATION UID MUX_PATH MUX_NAME PATH_INDEX INPUT_PORT [SUBPATH=VALUE ...]
    ///     SOURCE DESTINATION none
    ///
    /// Throws std::invalid_argument for a text that is no GID of the database.
    std::string split(const std::string& source, const std::string& destination);

private:
    static UTIL::GID64 parse_gid(const std::string& text);
    void print_settings(std::ostream& out) const;

    std::unique_ptr<VEK::ITRANSLATE::IGID_SPLITTER> m_splitter;
};
