#pragma once

namespace platform::net {

// Initialises libcurl once per process, before the first handle is made. Backend files only.
void EnsureCurl();

}  // namespace platform::net
