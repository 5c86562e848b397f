#pragma once
// A host of our own for the bundle: loads it through its export, inserts
// effect types, sets controls as a host does (the echo of a plug-in's change
// deferred to Pump, or delivered at once), and records every automation,
// touch, release and clip. Shared by the command-line renderer and the tests.
#include "platform/protools/EffectSDK.h"
#include "platform/win32/Win32Window.h"
// The system's header names its process call by a macro, which would rename
// the effect type's own.
#undef CreateProcess

#include <map>
#include <string>
#include <vector>

namespace pthost {

// A bundle loaded with dlopen (on Windows LoadLibrary, and opened and closed
// through its Windows exports); `group` is null and `error` says why when
// loading or the export fails.
class Bundle {
public:
    explicit Bundle(const std::string& path);
    ~Bundle();
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    CEffectGroup* group = nullptr;
    NewPlugInFunction newPlugIn = nullptr;
    DeletePlugInFunction deletePlugIn = nullptr;
    std::string error;

private:
    void* handle = nullptr;
#ifdef _WIN32
    WinPlugInCloseFunction winClose = nullptr;
#endif
};

struct Event {
    enum Kind { kAutomate, kTouch, kRelease, kClip } kind;
    int index;
    int32_t value;
};

class Host {
public:
    explicit Host(CEffectGroup* group);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // Creates and initialises a process of the type at `typeIndex` (in the
    // group's order); null when that fails.
    CEffectProcess* Insert(size_t typeIndex, int32_t sampleRate = 44100);
    void Remove(CEffectProcess* process);
    // Delivers the deferred echoes, in order.
    void Pump();

    // ---- the plug-in window ----
    // A top-level window of the host with a client area of that size (null
    // when the system refuses); destroyed with the host.
    HWND NewHostWindow(int width, int height);
    // Asks the view's size and creates the view, as the host does before it
    // shows the plug-in; the view is the host's until Remove.
    CCustomView* OpenView(CEffectProcess* process, ViewRect* rect = nullptr);
    // Hands the process the window (attachWindow), or takes it back.
    ComponentResult Attach(CEffectProcess* process, HWND window);
    ComponentResult Detach(CEffectProcess* process);
    // One idle call for every process.
    void Idle();
    size_t Count(Event::Kind kind, int index = -1) const;

    bool synchronousEcho = false;
    std::vector<Event> events;

private:
    static void Automate(void* context, CEffectProcess* process, int index, int32_t value);
    static void Touch(void* context, CEffectProcess* process, int index);
    static void Release(void* context, CEffectProcess* process, int index);
    static void Clip(void* context, CEffectProcess* process);

    struct Pending {
        CEffectProcess* process;
        int index;
        int32_t value;
    };
    CEffectGroup* group;
    HostConnection connection;
    std::vector<Pending> pending;
    std::vector<CEffectProcess*> processes;
    std::map<CEffectProcess*, std::vector<CCustomView*>> views;
    std::vector<HWND> windows;
};

} // namespace pthost
