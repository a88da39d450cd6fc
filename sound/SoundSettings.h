/*
 * Each setter only stores its value and nothing is checked or applied, so a change matters only
 * where later code reads it; pan control starts on, the other two flags off.
 */
#pragma once

#include "engine/OwningPtr.h"

class CWaveStreamFactory;

// The options that shape every new secondary buffer, and the factory of audio streams.
class CSoundSettings {
public:
    CSoundSettings();
    virtual ~CSoundSettings();
    virtual void SetGlobalFocus(bool on) { m_globalFocus = on; }
    virtual bool IsGlobalFocus() { return m_globalFocus; }
    virtual void SetPanControl(bool on) { m_panControl = on; }
    virtual bool IsPanControl() { return m_panControl; }
    virtual void SetFrequencyControl(bool on) { m_frequencyControl = on; }
    virtual bool IsFrequencyControl() { return m_frequencyControl; }
    // The factory is shared with whoever passed it in; an empty pointer is stored as given.
    virtual void SetStreamFactory(const COwningPtr<CWaveStreamFactory>& factory) {
        m_factory = factory;
    }
    virtual COwningPtr<CWaveStreamFactory> GetStreamFactory() { return m_factory; }

private:
    bool m_globalFocus = false;
    bool m_panControl = true;
    bool m_frequencyControl = false;
    COwningPtr<CWaveStreamFactory> m_factory;
};
