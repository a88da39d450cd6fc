/*
 * Gives every new settings object its own freshly made wave stream factory.
 */
#include "sound/SoundSettings.h"

#include "sound/WaveStreamFactory.h"

CSoundSettings::CSoundSettings() : m_factory(new CWaveStreamFactory) {}

CSoundSettings::~CSoundSettings() = default;
