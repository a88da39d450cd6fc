/*
 * Picks and opens the audio stream for a file name. Open resolves the path and takes its
 * lower-cased extension. OpenAs tries the PCM reader only for "wav", then the ACM reader for any
 * name, and falls back to a null stream, so the caller always gets an object.
 */
#include "sound/WaveStreamFactory.h"

#include "data/FilePath.h"
#include "sound/ACMStream.h"
#include "sound/WaveStream.h"

COwningPtr<CAudioStream> CWaveStreamFactory::Open(const std::string& fileName) {
    const std::string resolved = ResolvePath(fileName);
    return OpenAs(resolved, ExtensionOf(resolved));
}

std::string CWaveStreamFactory::ExtensionOf(const std::string& fileName) {
    std::string extension = GetExtension(fileName);
    LowerCasePath(extension);
    return extension;
}

COwningPtr<CAudioStream> CWaveStreamFactory::OpenAs(const std::string& name,
                                                    const std::string& extension) {
    // A "wav" file that CWaveStream rejects still reaches CACMStream below.
    if (extension == "wav") {
        COwningPtr<CAudioStream> wave(new CWaveStream);
        if (wave->Open(name.c_str()) == 0) {
            return wave;
        }
    }
    COwningPtr<CAudioStream> compressed(new CACMStream);
    if (compressed->Open(name.c_str()) == 0) {
        return compressed;
    }
    return COwningPtr<CAudioStream>(new CNullWaveStream);
}
