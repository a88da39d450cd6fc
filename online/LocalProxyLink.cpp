/*
 * Runs one helper proxy process per server and passes HTTP requests to it through a shared mapping
 * and two named events. Start creates the mapping and events, then launches the proxy. Request
 * writes a record into the mapping, sets eventA, waits on eventB, and reads the reply from the
 * same mapping. On a timeout it kills the proxy, relaunches it and sends the request again. Every
 * failure goes through Fail, which logs and shuts the link down, so the next Request starts it
 * afresh.
 */
#include "online/LocalProxyLink.h"

#include <unistd.h>

#include <map>
#include <vector>

#include "online/NetworkLog.h"
#include "online/ProxyRecords.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/net/HostName.h"

namespace {

// How long Shutdown waits for the proxy to exit after the end request; past it, Close kills the
// process.
constexpr uint32_t kEndTimeoutMs = 3000;
// The request is sent at most 10 times: once, then after each of the first nine relaunches; the
// tenth relaunch ends in kRetryOut.
constexpr int kMaxRestarts = 10;

// Log texts, one for each failure or forced step of Start, Request and Shutdown.
constexpr char kCreateMappingFailed[] = "Failure CreateFileMapping Function.";
constexpr char kCreateEventAFailed[] = "Failure CreateEvent(A) Function.";
constexpr char kCreateEventBFailed[] = "Failure CreateEvent(B) Function.";
constexpr char kCreateProcessFailed[] = "Failure CreateProcess Function.";
constexpr char kRequestTooLarge[] = "Request does not fit the mapping.";
constexpr char kSetEventFailed[] = "Failure SetEvent Function.";
constexpr char kWaitFailed[] = "Failure waiting for signal from Proxy.";
constexpr char kForceTimeout[] = "Force timeout working...";
constexpr char kNoProcess[] = "hProcess is NULL. Timing is force timeout work.";
constexpr char kRestartFailed[] = "Failure CreateProcess Function. After force timeout.";
constexpr char kRetryOut[] = "Retry Out!";
constexpr char kTakenNotResent[] = "Proxy took a request not safe to repeat.";
constexpr char kErrorSignal[] = "Recieve error signal from Proxy.";
constexpr char kReplyTooLong[] = "Reply length out of range from Proxy.";
constexpr char kShutdownSetEventFailed[] = "Failure SetEvent Function. Timing is Shutdown.";
constexpr char kForceTermination[] = "Force proxy termination working...";

// A function-local static, so the setting exists before any link is made, whatever the order of
// static initialisation.
std::string& ProgramPathSetting() {
    static std::string path;
    return path;
}

// With no setting and executable folder "/opt/app", this gives "/opt/app/" plus kProgramName; an
// empty folder gives an empty path, which Launch reports as a failure.
std::string ProgramPath() {
    const std::string& setting = ProgramPathSetting();
    if (!setting.empty()) {
        return setting;
    }
    const std::string folder = platform::ToNativePath(platform::ExecutableFolder());
    return folder.empty() ? folder : folder + "/" + LocalProxyLink::kProgramName;
}

}  // namespace

// One link per distinct name; repeated calls return the same pointer, which stays valid because
// each unique_ptr owns its link apart from the map's nodes.
LocalProxyLink* LocalProxyLink::Instance(const std::string& serverName) {
    // The links end with the process, which shuts their proxies down and removes the shared
    // objects' names.
    static std::map<std::string, std::unique_ptr<LocalProxyLink>> registry;
    auto found = registry.find(serverName);
    if (found == registry.end()) {
        // The constructor calls Start, so a failed start still leaves an entry here; that link is
        // not running, and Request tries Start again.
        found = registry.emplace(serverName, std::make_unique<LocalProxyLink>(serverName)).first;
    }
    return found->second.get();
}

void LocalProxyLink::SetProgramPath(const std::string& nativePath) {
    ProgramPathSetting() = nativePath;
}

// A failed start leaves m_running false instead of throwing.
LocalProxyLink::LocalProxyLink(const std::string& serverName) : m_serverName(serverName) {
    Start();
}

LocalProxyLink::~LocalProxyLink() {
    Shutdown();
}

// The object names depend on the pid, stale objects go before new ones are made, and the proxy is
// launched only once all three objects exist.
void LocalProxyLink::Start() {
    if (m_running) {
        return;
    }
    // Only a host name may reach the object names and the proxy's arguments.
    const bool validServer = platform::net::IsHostName(m_serverName);
    const ProxyObjectNames names = MakeProxyObjectNames(kProxyBaseName, m_serverName, getpid());
    // Objects of the same names are replaced below; those of other, killed clients go here.
    RemoveStaleProxyObjects();
    const char* failure = nullptr;
    // A server name that is not a host name is reported as a mapping failure, with nothing
    // created.
    if (!validServer ||
        m_objects.mapping.Create(names.mapping, kProxyMappingBytes) != platform::SHARED_OK) {
        failure = kCreateMappingFailed;
    } else if (m_objects.eventA.Create(names.eventA) != platform::SHARED_OK) {
        failure = kCreateEventAFailed;
    } else if (m_objects.eventB.Create(names.eventB) != platform::SHARED_OK) {
        failure = kCreateEventBFailed;
    } else if (!Launch()) {
        failure = kCreateProcessFailed;
    }
    if (failure != nullptr) {
        WriteNetworkLog(failure);
        // Nothing made so far outlives the failed start.
        m_objects.Close();
        return;
    }
    m_running = true;
}

bool LocalProxyLink::Launch() {
    const std::string program = ProgramPath();
    if (program.empty()) {
        return false;
    }
    // Each value follows its flag; the server name was checked as a host name before the first
    // launch.
    const std::vector<std::string> arguments = {kProgramName,
                                                "-n",
                                                kProxyBaseName,
                                                "-s",
                                                m_serverName,
                                                "-t",
                                                std::to_string(kProxyPollMs),
                                                "-p",
                                                std::to_string(getpid())};
    m_process = platform::StartProcess(program, arguments, platform::PROGRAM_AT_PATH);
    // 0 means no process is held, as ProxyProcessId reports.
    return m_process != 0;
}

uint8_t LocalProxyLink::Request(bool pumpMessages, std::string& reply, const char* objectName,
                                uint16_t port, const char* extraHeaders, const char* verb,
                                const char* body, bool secure, const MessagePump&) {
    if (!m_running) {
        Start();
        if (!m_running) {
            return 1;
        }
    }
    ProxyRequest record;
    record.pumpMessages = pumpMessages;
    // Null pointers become empty strings, so the record always holds text.
    record.objectName = objectName != nullptr ? objectName : "";
    record.port = port;
    record.extraHeaders = extraHeaders != nullptr ? extraHeaders : "";
    record.verb = verb != nullptr ? verb : "";
    record.body = body != nullptr ? body : "";
    record.secure = secure;
    // Decided once, from verb and body, and consulted only after a timeout.
    const bool safeToRepeat = IsSafeToRepeat(verb, body);

    for (int restarts = 0;;) {
        // A signal left by a proxy that was ended while answering is not this request's.
        m_objects.eventB.Reset();
        // Rewritten on every pass, because the same mapping also carries the proxy's reply and its
        // taken mark.
        if (WriteProxyRequest(record, m_objects.mapping.Data(), m_objects.mapping.Size()) == 0) {
            return Fail(kRequestTooLarge);
        }
        if (!m_objects.eventA.Set()) {
            return Fail(kSetEventFailed);
        }
        const platform::NamedEvent::WaitResult waited = m_objects.eventB.Wait(kProxyAnswerWindowMs);
        if (waited == platform::NamedEvent::SIGNALLED) {
            break;
        }
        if (waited == platform::NamedEvent::WAIT_FAILED) {
            return Fail(kWaitFailed);
        }
        WriteNetworkLog(kForceTimeout);
        if (m_process == 0) {
            return Fail(kNoProcess);
        }
        platform::KillProcess(m_process);
        // Cleared at once, so the Shutdown inside Fail neither waits on nor kills a process that
        // has already ended.
        m_process = 0;
        // The proxy has ended, so the mapping is ours: a request it took may have reached the
        // server, and one not safe to repeat is not sent again.
        if (!safeToRepeat && IsProxyRequestTaken(m_objects.mapping.Data())) {
            return Fail(kTakenNotResent);
        }
        if (!Launch()) {
            return Fail(kRestartFailed);
        }
        // Counted only after a successful Launch, so a failed relaunch reports kRestartFailed
        // instead.
        if (++restarts >= kMaxRestarts) {
            return Fail(kRetryOut);
        }
    }

    std::string_view answer;
    switch (ReadProxyReply(m_objects.mapping.Data(), m_objects.mapping.Size(), answer)) {
        case PROXY_REPLY_OK:
            break;
        case PROXY_REPLY_TOO_LONG:
            return Fail(kReplyTooLong);
        default:
            return Fail(kErrorSignal);
    }
    // The reply ends at the first zero byte inside the answer, if there is one.
    reply.assign(answer.substr(0, answer.find('\0')));
    return 0;
}

// Always returns 1, which Request passes on as its failure code.
uint8_t LocalProxyLink::Fail(const char* message) {
    WriteNetworkLog(message);
    Shutdown();
    return 1;
}

void LocalProxyLink::Shutdown() {
    if (!m_running) {
        return;
    }
    // A first mapping byte of PROXY_END is the end request; setting eventA makes the proxy look at
    // the mapping.
    m_objects.mapping.Data()[0] = PROXY_END;
    if (!m_objects.eventA.Set()) {
        WriteNetworkLog(kShutdownSetEventFailed);
        Close();
        return;
    }
    // If the proxy does not exit within kEndTimeoutMs, m_process stays set and Close kills it.
    if (m_process != 0 && platform::WaitProcess(m_process, kEndTimeoutMs)) {
        m_process = 0;
    }
    Close();
}

// Guarded by m_running, so a second call, or a call after a failed Start, does nothing.
void LocalProxyLink::Close() {
    if (!m_running) {
        return;
    }
    m_objects.Close();
    if (m_process != 0) {
        WriteNetworkLog(kForceTermination);
        platform::KillProcess(m_process);
        m_process = 0;
    }
    m_running = false;
}
