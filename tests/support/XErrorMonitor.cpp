#include "tests/support/XErrorMonitor.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/record.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace orvane::test
{

struct XErrorMonitor::State
{
    Display* control = nullptr; // creates and stops the recording; main thread
    Display* data = nullptr;    // receives the recorded errors; recording thread
    Display* query = nullptr;   // asks whose connection an error went to; recording thread
    XRecordContext context = 0;
    XRecordRange* range = nullptr;
    std::thread recorder;

    std::mutex lock;
    std::condition_variable recordingStarted;
    bool recording = false; // the server has enabled the context; guarded by lock
    std::vector<std::string> errors;

    /** Waits until the server has enabled the recording; false after @p timeout. */
    bool waitUntilRecording (std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> guard (lock);
        return recordingStarted.wait_for (guard, timeout, [this] { return recording; });
    }

    ~State()
    {
        // A context disabled before the server has enabled it stays enabled afterwards, and the
        // recording thread would never return: disable it only once it runs.
        const bool running = recorder.joinable() && waitUntilRecording (std::chrono::seconds (10));
        if (context != 0 && running)
        {
            XRecordDisableContext (control, context);
            XSync (control, False);
        }
        if (running)
            recorder.join();
        else if (recorder.joinable())
            recorder.detach(); // the process ends with the recording still blocked on the server
        if (context != 0)
            XRecordFreeContext (control, context);
        if (range != nullptr)
            XFree (range);
        for (auto* display : { control, data, query })
            if (display != nullptr)
                XCloseDisplay (display);
    }

    /** The process behind the connection whose resources start at @p idBase, or -1. */
    pid_t processOf (XID idBase) const
    {
        XResClientIdSpec spec{ idBase, XRES_CLIENT_ID_PID_MASK };
        long count = 0;
        XResClientIdValue* values = nullptr;
        if (XResQueryClientIds (query, 1, &spec, &count, &values) != Success)
            return -1;
        pid_t pid = -1;
        for (long i = 0; i < count; ++i)
            if (const auto p = XResGetClientPid (&values[i]); p >= 0)
                pid = p;
        XResClientIdsDestroy (count, values);
        return pid;
    }

    static void intercepted (XPointer closure, XRecordInterceptData* datum)
    {
        auto& self = *reinterpret_cast<State*> (closure);
        if (datum->category == XRecordStartOfData)
        {
            const std::lock_guard<std::mutex> guard (self.lock);
            self.recording = true;
            self.recordingStarted.notify_all();
        }
        // An error packet: type 0, error code, sequence number, resource id, minor and major opcode.
        if (datum->category == XRecordFromServer && datum->data != nullptr && datum->data_len >= 8 &&
            datum->data[0] == 0 && self.processOf (datum->id_base) == getpid())
        {
            const auto* bytes = datum->data;
            const auto code = bytes[1];
            uint32_t resource = 0;
            std::memcpy (&resource, bytes + 4, sizeof (resource));
            const auto major = bytes[10];

            // A window of another process (another test's, the window manager's) can go between two
            // requests that look at it, for example JUCE asking which window has the focus and then
            // for that window's parent. No program can prevent that; it is not this process's fault.
            if ((code == BadWindow || code == BadDrawable) && self.processOf (resource) != getpid())
            {
                XRecordFreeData (datum);
                return;
            }

            char name[80] = {};
            XGetErrorText (self.query, code, name, sizeof (name));
            char text[200] = {};
            std::snprintf (text, sizeof (text), "%s for request %u on 0x%x", name,
                           static_cast<unsigned> (major), resource);

            const std::lock_guard<std::mutex> guard (self.lock);
            self.errors.emplace_back (text);
        }
        XRecordFreeData (datum);
    }
};

std::unique_ptr<XErrorMonitor> XErrorMonitor::start()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return nullptr;

    auto state = std::make_unique<State>();
    state->control = XOpenDisplay (nullptr);
    state->data = XOpenDisplay (nullptr);
    state->query = XOpenDisplay (nullptr);
    if (state->control == nullptr || state->data == nullptr || state->query == nullptr)
        return nullptr;

    int major = 0, minor = 0, eventBase = 0, errorBase = 0;
    if (!XRecordQueryVersion (state->control, &major, &minor) ||
        !XResQueryExtension (state->query, &eventBase, &errorBase))
        return nullptr;

    state->range = XRecordAllocRange();
    if (state->range == nullptr)
        return nullptr;
    state->range->errors.first = 1;
    state->range->errors.last = 255;

    XRecordClientSpec clients = XRecordAllClients;
    state->context = XRecordCreateContext (state->control, 0, &clients, 1, &state->range, 1);
    if (state->context == 0)
        return nullptr;
    XSync (state->control, False);

    auto* raw = state.get();
    state->recorder = std::thread (
        [raw] {
            XRecordEnableContext (raw->data, raw->context, State::intercepted,
                                  reinterpret_cast<XPointer> (raw));
        });

    // Errors are recorded only from the moment the server has enabled the context.
    raw->waitUntilRecording (std::chrono::seconds (10));
    std::unique_ptr<XErrorMonitor> monitor (new XErrorMonitor (std::move (state)));
    monitor->settle();
    return monitor;
}

XErrorMonitor::XErrorMonitor (std::unique_ptr<State> stateIn)
    : state (std::move (stateIn))
{
}

XErrorMonitor::~XErrorMonitor() = default;

void XErrorMonitor::settle()
{
    // The server sends recorded data as it handles requests; a round trip and a short wait let
    // what it has already sent arrive.
    XSync (state->control, False);
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
}

std::vector<std::string> XErrorMonitor::takeErrors()
{
    const std::lock_guard<std::mutex> guard (state->lock);
    return std::exchange (state->errors, {});
}

namespace
{

class XErrorListener final : public ::testing::EmptyTestEventListener
{
public:
    explicit XErrorListener (XErrorMonitor& monitorIn)
        : monitor (monitorIn)
    {
    }

    void OnTestStart (const ::testing::TestInfo&) override
    {
        monitor.settle();
        report (monitor.takeErrors(), "before this test");
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        monitor.settle();
        report (monitor.takeErrors(), "during this test");
    }

private:
    static void report (const std::vector<std::string>& errors, const char* when)
    {
        if (errors.empty())
            return;
        std::string list;
        for (const auto& error : errors)
            list += "\n  " + error;
        ADD_FAILURE() << errors.size() << " X protocol error(s) " << when << ":" << list;
    }

    XErrorMonitor& monitor;
};

} // namespace

void failTestsOnXErrors (XErrorMonitor* monitor)
{
    if (monitor != nullptr)
        ::testing::UnitTest::GetInstance()->listeners().Append (new XErrorListener (*monitor));
}

} // namespace orvane::test
