#pragma once

#include <cstdint>
#include <string>

// A two-way serialisation stream: the same Serialize code writes or reads, as the stream
// decides; how integers and strings are encoded is the stream's business.
class CSerialStream {
public:
    virtual bool IsWriting() const = 0;
    virtual void Transfer(int32_t& value) = 0;
    virtual void Transfer(std::string& value) = 0;
    // True once a reading stream has nothing left; readers stop there.
    virtual bool AtEnd() const = 0;
    virtual ~CSerialStream() = default;
};

// Objects that move themselves through a CSerialStream.
class CSerializable {
public:
    virtual void Serialize(CSerialStream& stream) = 0;
    virtual ~CSerializable() = default;
};
