// Serves the "quillmere" URI scheme from the built-in asset table.
#pragma once

#include <webkit2/webkit2.h>

#include "core/asset_table.hpp"

namespace quillmere {

/** Registers the asset scheme on a web context as secure and CORS-enabled; the table's data must outlive the context. */
void register_asset_scheme(WebKitWebContext* context, const AssetTable& table);

}  // namespace quillmere
