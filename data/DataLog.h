#pragma once

#include <string>

// Log writers: a text stored as a uniquely named file in the folder "Tobi-Rekログ" of the
// user's state folder (owner-only, no link followed), compressed (".zlg", a compressed buffer)
// or plain (".plg"). The name is "%08x%08x%08x": calendar seconds, the millisecond tick, and
// the window's configured left position plus 1024 times its top (never configured here: 9999
// each). Both return the full path (program spelling), empty when the user has no state
// folder; open and write failures are not reported.
std::string WriteCompressedLog(const std::string& text);
std::string WritePlainLog(const std::string& text);
