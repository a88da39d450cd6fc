/*
 * Supplies each exception's message text. The base gives an empty string, runtime and syntax
 * exceptions return the text they were built with, and the others return fixed text.
 */
#include "engine/Exception.h"

namespace korubeniGameSDK3rd::KTL {

std::string CException::GetMessage() const {
    return std::string();
}

// An empty message is stored as the fixed default text, so GetMessage never returns an empty
// string for this type.
CRuntimeException::CRuntimeException(const std::string& message)
    : m_message(message.empty() ? "実行時例外（範囲外の数値が指定されている)" : message) {}

std::string CRuntimeException::GetMessage() const {
    return m_message;
}

CSyntaxException::CSyntaxException(const std::string& message) : m_message(message) {}

std::string CSyntaxException::GetMessage() const {
    return m_message;
}

std::string CNullPointerException::GetMessage() const {
    return "Null pointerからのアクセス";
}

std::string CIndexOutOfBoundsException::GetMessage() const {
    return "配列範囲外へのメモリへのアクセス";
}

std::string CIllegalMonitorStateException::GetMessage() const {
    return "CIllegalMonitorStateException例外が発生";
}

std::string CInterruptedException::GetMessage() const {
    return "InterruptedException例外が発生";
}

}  // namespace korubeniGameSDK3rd::KTL
