#pragma once

#include <string>

#include "engine/OwningPtr.h"
#include "sound/AudioStream.h"

// Opens the audio stream of a file: PCM WAVE files through CWaveStream, compressed WAVE and
// MP3 files through CACMStream, anything else as the null stream.
class CWaveStreamFactory {
public:
    virtual ~CWaveStreamFactory() = default;
    // Never empty.
    virtual COwningPtr<CAudioStream> Open(const std::string& fileName);
    // As Open for a file of that extension (lower case), with the name used as it is: a memory
    // block's name has no extension to go by.
    COwningPtr<CAudioStream> OpenAs(const std::string& name, const std::string& extension);
    // The extension Open goes by for a file name: lower case.
    static std::string ExtensionOf(const std::string& fileName);
};
