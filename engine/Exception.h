#pragma once

#include <string>

// The engine's exceptions report programming errors only (misuse of a lock, a monitor or a
// smart pointer, interruption of a waiting thread); ordinary failures are status codes.
namespace korubeniGameSDK3rd::KTL {

class CException {
public:
    virtual ~CException() = default;
    virtual std::string GetMessage() const;
};

class CRuntimeException : public CException {
public:
    // An empty message is replaced by the generic out-of-range text.
    explicit CRuntimeException(const std::string& message = std::string());
    std::string GetMessage() const override;

private:
    std::string m_message;
};

class CSyntaxException : public CException {
public:
    explicit CSyntaxException(const std::string& message = std::string());
    std::string GetMessage() const override;

private:
    std::string m_message;
};

class CNullPointerException : public CException {
public:
    std::string GetMessage() const override;
};

class CIndexOutOfBoundsException : public CException {
public:
    std::string GetMessage() const override;
};

class CIllegalMonitorStateException : public CException {
public:
    std::string GetMessage() const override;
};

class CInterruptedException : public CException {
public:
    std::string GetMessage() const override;
};

}  // namespace korubeniGameSDK3rd::KTL

using korubeniGameSDK3rd::KTL::CException;
using korubeniGameSDK3rd::KTL::CIllegalMonitorStateException;
using korubeniGameSDK3rd::KTL::CIndexOutOfBoundsException;
using korubeniGameSDK3rd::KTL::CInterruptedException;
using korubeniGameSDK3rd::KTL::CNullPointerException;
using korubeniGameSDK3rd::KTL::CRuntimeException;
using korubeniGameSDK3rd::KTL::CSyntaxException;
