// A plug-in that registers two factories with the object creator it is handed.
#include "engine/ObjectCreater.h"

namespace {

struct Answer {
    int value;
};

class AnswerFactory : public CObjectFactory {
public:
    explicit AnswerFactory(int value) : m_value(value) {}
    void* CreateObject() override { return new Answer{m_value}; }

private:
    int m_value;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void KoruDllInitializer(CObjectCreater* creater) {
    creater->RegisterCreator("PlugInAnswer", new AnswerFactory(42));
    creater->RegisterCreator("Shared", new AnswerFactory(2));
}
