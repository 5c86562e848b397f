/*
 * Loads a plug-in bundle and plays the host to the effect processes it creates. Bundle holds the
 * module and the group its export hands out; Host borrows that group, so the Bundle must outlive
 * the Host. Host owns the processes, views and windows made through it and takes them down in a
 * fixed order. A process reports back through the connection into static callbacks that log an
 * event, and an automation is also echoed to the process, at once or on the next Pump.
 */
#include "tools/pthost/PtHost.h"
#include "tools/ModuleLoader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace pthost {

namespace {

const wchar_t kHostWindowClass[] = L"BRVHostPlugInWindow";

// The host library the bundle imports is this program's own, already loaded.
using hosttools::CloseModule;
using hosttools::FindSymbol;
using hosttools::OpenModule;

} // namespace

Bundle::Bundle(const std::string& path)
{
    handle = OpenModule(path, &error);
    if (!handle)
        return;
    newPlugIn = reinterpret_cast<NewPlugInFunction>(FindSymbol(handle, "NewPlugIn"));
    deletePlugIn = reinterpret_cast<DeletePlugInFunction>(FindSymbol(handle, "DeletePlugIn"));
#ifdef _WIN32
    // Opened with its module handle first, as a Windows host does; the
    // routine descriptor must lead to the same entry.
    auto winOpen = reinterpret_cast<WinPlugInOpenFunction>(FindSymbol(handle, "WinPlugInOpen"));
    winClose = reinterpret_cast<WinPlugInCloseFunction>(FindSymbol(handle, "WinPlugInClose"));
    auto descriptor = reinterpret_cast<RoutineDescriptorFunction>(FindSymbol(handle, "_PI_GetRoutineDescriptor"));
    if (!winOpen || !winClose || !descriptor || descriptor() != newPlugIn) {
        error = "the Windows exports are missing";
        return;
    }
    if (winOpen(handle) != kNoErr) {
        // Cleared so that the destructor does not close a bundle that refused to open.
        winClose = nullptr;
        error = "the bundle does not open";
        return;
    }
#endif
    // The chain stops at the first failure, so no group is created unless the export that deletes
    // it was found too.
    if (!newPlugIn || !deletePlugIn || newPlugIn(&group) != kNoErr)
        error = "no group";
}

Bundle::~Bundle()
{
    // The group goes first, while the module that holds its code is still loaded.
    if (group && deletePlugIn)
        deletePlugIn(group);
#ifdef _WIN32
    if (winClose && winClose() != kNoErr)
        std::fputs("the bundle was not open at its close\n", stderr);
#endif
    if (handle)
        CloseModule(handle);
}

Host::Host(CEffectGroup* group) : group(group)
{
    // The callbacks are static; this pointer is how they find their Host again.
    connection.context = this;
    connection.automate = &Automate;
    connection.touch = &Touch;
    connection.release = &Release;
    connection.clip = &Clip;
}

Host::~Host()
{
    // Remove takes the process out of the list, which ends the loop. It may also detach a window,
    // so the windows are destroyed only afterwards.
    while (!processes.empty())
        Remove(processes.back());
    for (HWND w : windows)
        DestroyWindow(w);
}

HWND Host::NewHostWindow(int width, int height)
{
    WNDCLASSEXW record{};
    record.cbSize = sizeof record;
    record.lpfnWndProc = DefWindowProcW;
    record.lpszClassName = kHostWindowClass;
    // Registered by the first host; a second registration is refused, which
    // is fine.
    RegisterClassExW(&record);
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
#ifdef _WIN32
    // The system's window size holds the frame and title bar too.
    RECT outer{0, 0, width, height};
    // The adjusted left and top can be negative, so the outer size is the difference of the edges,
    // not right and bottom alone.
    if (AdjustWindowRectEx(&outer, style, FALSE, 0)) {
        width = outer.right - outer.left;
        height = outer.bottom - outer.top;
    }
#endif
    HWND w = CreateWindowExW(0, kHostWindowClass, L"Plug-in", style, 0, 0, width, height, nullptr, nullptr,
                             nullptr, nullptr);
    if (w)
        windows.push_back(w);
    return w;
}

CCustomView* Host::OpenView(CEffectProcess* process, ViewRect* rect)
{
    ViewRect r{0, 0, 0, 0};
    process->getViewRect(&r);
    if (rect)
        *rect = r;
    CCustomView* view = process->createView();
    if (view)
        views[process].push_back(view);
    return view;
}

ComponentResult Host::Attach(CEffectProcess* process, HWND window)
{
    return process->attachWindow(reinterpret_cast<intptr_t>(window));
}

ComponentResult Host::Detach(CEffectProcess* process)
{
    return process->attachWindow(0);
}

void Host::Idle()
{
    // An idleHook must not lead to Insert or Remove, as both change the list being walked.
    for (CEffectProcess* p : processes)
        p->idleHook(0);
}

CEffectProcess* Host::Insert(size_t typeIndex, int32_t sampleRate)
{
    CEffectType* type = group ? group->GetEffectType(typeIndex) : nullptr;
    CEffectProcess* process = type ? type->CreateProcess() : nullptr;
    if (!process)
        return nullptr;
    // The rate and the connection are set before HostInitialize, so a change reported during
    // initialisation already has a host to go to.
    process->SetSampleRate(sampleRate);
    process->SetHostConnection(&connection);
    process->HostInitialize();
    processes.push_back(process);
    return process;
}

// A null or already removed process is not in the list and is left alone.
void Host::Remove(CEffectProcess* process)
{
    auto it = std::find(processes.begin(), processes.end(), process);
    if (it == processes.end())
        return;
    processes.erase(it);
    // The window first, then the views, as a host closes a plug-in's window.
    if (process->GetAttachedWindow() != 0)
        Detach(process);
    for (CCustomView* v : views[process])
        delete v;
    views.erase(process);
    // An echo still waiting would otherwise reach the deleted process at the next Pump.
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [process](const Pending& p) { return p.process == process; }),
                  pending.end());
    process->HostClose();
    delete process;
}

void Host::Pump()
{
    std::vector<Pending> now;
    // Swapped out first, because HostSetControl may cause another Automate; that echo joins the
    // emptied list and waits for the next Pump.
    now.swap(pending);
    for (const Pending& p : now)
        p.process->HostSetControl(p.index, p.value);
}

size_t Host::Count(Event::Kind kind, int index) const
{
    // A negative index matches every control.
    return size_t(std::count_if(events.begin(), events.end(), [&](const Event& e) {
        return e.kind == kind && (index < 0 || e.index == index);
    }));
}

void Host::Automate(void* context, CEffectProcess* process, int index, int32_t value)
{
    auto* host = static_cast<Host*>(context);
    host->events.push_back({Event::kAutomate, index, value});
    // The synchronous echo re-enters the process while it is still inside its own automate call.
    if (host->synchronousEcho)
        process->HostSetControl(index, value);
    else
        host->pending.push_back({process, index, value});
}

void Host::Touch(void* context, CEffectProcess*, int index)
{
    static_cast<Host*>(context)->events.push_back({Event::kTouch, index, 0});
}

void Host::Release(void* context, CEffectProcess*, int index)
{
    static_cast<Host*>(context)->events.push_back({Event::kRelease, index, 0});
}

void Host::Clip(void* context, CEffectProcess*)
{
    static_cast<Host*>(context)->events.push_back({Event::kClip, 0, 0});
}

} // namespace pthost
