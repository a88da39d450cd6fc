/*
 * A test helper that routes every CErrorOutput message into a locked list for the life of one
 * object. Its destructor installs an empty pointer, which brings back the default stream.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/ErrorOutput.h"

// Installs a stream that records every message for the life of the object.
class ErrorCapture {
public:
    ErrorCapture() : m_stream(new RecordingStream, true) {
        CErrorOutput::Instance().SetStream(COwningPtr<CErrorOutputStream>(m_stream));
    }
    ~ErrorCapture() { CErrorOutput::Instance().SetStream(COwningPtr<CErrorOutputStream>()); }

    std::vector<std::string> Messages() {
        // Out takes the same lock, so the copy never catches the list halfway through a push.
        CCriticalLock lock(m_stream->m_lock);
        return m_stream->m_messages;
    }

private:
    struct RecordingStream : CErrorOutputStream {
        using CErrorOutputStream::Out;
        void Out(const char* text) override {
            CCriticalLock lock(m_lock);
            m_messages.push_back(text);
        }
        CCriticalSection m_lock;
        std::vector<std::string> m_messages;
    };
    COwningPtr<RecordingStream> m_stream;
};
