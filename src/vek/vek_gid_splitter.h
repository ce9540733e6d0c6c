#pragma once

#include <memory>

#include "vek/vek_translate_builder.h"

/// Borrows the database, which must be complete.
std::unique_ptr<VEK::ITRANSLATE::IGID_SPLITTER> vek_create_gid_splitter(const VEK::ITRANSLATE_BUILDER* translate);
