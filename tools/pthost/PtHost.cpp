#include "tools/pthost/PtHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>

namespace pthost {

namespace {

const wchar_t kHostWindowClass[] = L"BRVHostPlugInWindow";

} // namespace

Bundle::Bundle(const std::string& path)
{
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = dlerror();
        return;
    }
    newPlugIn = reinterpret_cast<NewPlugInFunction>(dlsym(handle, "NewPlugIn"));
    deletePlugIn = reinterpret_cast<DeletePlugInFunction>(dlsym(handle, "DeletePlugIn"));
    if (!newPlugIn || !deletePlugIn || newPlugIn(&group) != kNoErr)
        error = "no group";
}

Bundle::~Bundle()
{
    if (group && deletePlugIn)
        deletePlugIn(group);
    if (handle)
        dlclose(handle);
}

Host::Host(CEffectGroup* group) : group(group)
{
    connection.context = this;
    connection.automate = &Automate;
    connection.touch = &Touch;
    connection.release = &Release;
    connection.clip = &Clip;
}

Host::~Host()
{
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
    HWND w = CreateWindowExW(0, kHostWindowClass, L"Plug-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width,
                             height, nullptr, nullptr, nullptr, nullptr);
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
    for (CEffectProcess* p : processes)
        p->idleHook(0);
}

CEffectProcess* Host::Insert(size_t typeIndex, int32_t sampleRate)
{
    CEffectType* type = group ? group->GetEffectType(typeIndex) : nullptr;
    CEffectProcess* process = type ? type->CreateProcess() : nullptr;
    if (!process)
        return nullptr;
    process->SetSampleRate(sampleRate);
    process->SetHostConnection(&connection);
    process->HostInitialize();
    processes.push_back(process);
    return process;
}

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
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [process](const Pending& p) { return p.process == process; }),
                  pending.end());
    process->HostClose();
    delete process;
}

void Host::Pump()
{
    std::vector<Pending> now;
    now.swap(pending);
    for (const Pending& p : now)
        p.process->HostSetControl(p.index, p.value);
}

size_t Host::Count(Event::Kind kind, int index) const
{
    return size_t(std::count_if(events.begin(), events.end(), [&](const Event& e) {
        return e.kind == kind && (index < 0 || e.index == index);
    }));
}

void Host::Automate(void* context, CEffectProcess* process, int index, int32_t value)
{
    auto* host = static_cast<Host*>(context);
    host->events.push_back({Event::kAutomate, index, value});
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
