#pragma once
// Our plug-in layer for the second host format: the effect group with its
// effect types, the process base with its controls, settings chunk and
// meters, the two render bases, the custom-view registry and the bundle's
// one export. A host reaches a bundle only through NewPlugIn and the virtual
// operations below.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using OSType = uint32_t;
using ComponentResult = int32_t;

constexpr ComponentResult kNoErr = 0;
constexpr ComponentResult kErrBadControlIndex = -7001;
constexpr ComponentResult kErrBadChunk = -7002;
// NewPlugIn's answer when the program's factory gave no group.
constexpr ComponentResult kErrNoGroup = -7003;
// attachWindow's answer when the plug-in's window could not be made.
constexpr ComponentResult kErrWindowFailed = -7004;

// The chunk that holds every control value.
constexpr OSType kControlsChunkId = (OSType('e') << 24) | (OSType('l') << 16) | (OSType('c') << 8) | OSType('k');
// The most meter channels a process reports.
constexpr int kMaxMeterChannels = 48;

class CCustomView;
class CEffectGroup;
class CEffectProcess;
class CEffectProcessRTAS;
class CEffectProcessAS;

using ProcessCreator = CEffectProcess* (*)();

// One effect type the host lists: ids, category, support level, capabilities,
// audio format, names and the creator of its process objects.
class CEffectType {
public:
    CEffectType(OSType typeId, OSType plugInId, uint32_t category);
    virtual ~CEffectType();
    CEffectType(const CEffectType&) = delete;
    CEffectType& operator=(const CEffectType&) = delete;

    void SetSupportLevel(uint32_t level) { supportLevel = level; }
    void AddCapability(int32_t capability) { capabilities.push_back(capability); }
    void AttachCreator(ProcessCreator c) { creator = c; }
    // The names, a line feed between a longer and the next shorter one.
    void SetTypeNames(const std::string& names) { typeNames = names; }

    virtual bool IsRealTime() const = 0;
    // Makes a process through the attached creator and ties it to this type
    // (null without a creator or when the creator fails).
    virtual CEffectProcess* CreateProcess();

    OSType GetTypeId() const { return typeId; }
    OSType GetPlugInId() const { return plugInId; }
    uint32_t GetCategory() const { return category; }
    uint32_t GetSupportLevel() const { return supportLevel; }
    const std::vector<int32_t>& GetCapabilities() const { return capabilities; }
    const std::string& GetTypeNames() const { return typeNames; }
    CEffectGroup* GetGroup() const { return group; }
    // Channels of audio in and out, and the meters a process of this type has.
    virtual int CountInputs() const = 0;
    virtual int CountOutputs() const = 0;

private:
    friend class CEffectGroup;
    OSType typeId;
    OSType plugInId;
    uint32_t category;
    uint32_t supportLevel = 0;
    std::vector<int32_t> capabilities;
    std::string typeNames;
    ProcessCreator creator = nullptr;
    CEffectGroup* group = nullptr;
};

enum StemFormat : int32_t { kStemMono = 0, kStemStereo = 1 };

// A real-time type: stem formats of input and output.
class CEffectTypeRTAS : public CEffectType {
public:
    using CEffectType::CEffectType;
    void SetStemFormats(int32_t input, int32_t output, int32_t flags);
    bool IsRealTime() const override { return true; }
    int CountInputs() const override { return inputStem == kStemStereo ? 2 : 1; }
    int CountOutputs() const override { return outputStem == kStemStereo ? 2 : 1; }
    int32_t GetInputStem() const { return inputStem; }
    int32_t GetOutputStem() const { return outputStem; }
    int32_t GetStemFlags() const { return stemFlags; }

private:
    int32_t inputStem = kStemMono;
    int32_t outputStem = kStemMono;
    int32_t stemFlags = 0;
};

// An offline type: channel counts of input and output.
class CEffectTypeAS : public CEffectType {
public:
    using CEffectType::CEffectType;
    void SetChannelCounts(int32_t inputs, int32_t outputs);
    bool IsRealTime() const override { return false; }
    int CountInputs() const override { return inputCount; }
    int CountOutputs() const override { return outputCount; }

private:
    int32_t inputCount = 0;
    int32_t outputCount = 0;
};

// The bundle's one group: settings the host reads, and the types it owns.
class CEffectGroup {
public:
    CEffectGroup();
    virtual ~CEffectGroup();
    CEffectGroup(const CEffectGroup&) = delete;
    CEffectGroup& operator=(const CEffectGroup&) = delete;

    // Runs createEffectTypes.
    virtual void initialize();
    virtual void createEffectTypes() = 0;
    // Lets the host process its pending work (a busy editor calls it).
    virtual void yieldToHost();

    void SetManufacturer(const std::string& name, OSType code);
    void SetPlugInNames(const std::string& names, int32_t version);
    void AddGroupCapability(int32_t capability) { groupCapabilities.push_back(capability); }
    // The group owns the type from now on.
    void AddEffectType(CEffectType* type);

    const std::string& GetManufacturerName() const { return manufacturerName; }
    OSType GetManufacturerCode() const { return manufacturerCode; }
    const std::string& GetPlugInNames() const { return plugInNames; }
    int32_t GetVersion() const { return version; }
    bool HasGroupCapability(int32_t capability) const;
    size_t CountEffectTypes() const { return types.size(); }
    CEffectType* GetEffectType(size_t i) const { return i < types.size() ? types[i].get() : nullptr; }

    // The host's answer to yieldToHost (may be null).
    void (*hostYield)(void* context) = nullptr;
    void* hostYieldContext = nullptr;

private:
    std::string manufacturerName;
    OSType manufacturerCode = 0;
    std::string plugInNames;
    int32_t version = 0;
    std::vector<int32_t> groupCapabilities;
    std::vector<std::unique_ptr<CEffectType>> types;
};

// One host control; values are 32-bit signed integers on the host side.
class CPluginControl {
public:
    CPluginControl(OSType id, const std::string& names, int32_t defaultValue, int32_t flags);
    virtual ~CPluginControl() = default;
    OSType GetId() const { return id; }
    const std::string& GetNames() const { return names; }
    int32_t GetValue() const { return value; }
    void SetValue(int32_t v) { value = v; }
    int32_t GetDefaultValue() const { return defaultValue; }
    int32_t GetFlags() const { return flags; }
    virtual bool IsOnOff() const = 0;

private:
    OSType id;
    std::string names;
    int32_t value;
    int32_t defaultValue;
    int32_t flags;
};

// Off is the lowest value, on the highest.
class CPluginControl_OnOff : public CPluginControl {
public:
    CPluginControl_OnOff(OSType id, const std::string& names, bool defaultOn, int32_t flags,
                         const std::string& onLabel = "On", const std::string& offLabel = "Off");
    bool IsOnOff() const override { return true; }
    const std::string& GetOnLabel() const { return onLabel; }
    const std::string& GetOffLabel() const { return offLabel; }

private:
    std::string onLabel;
    std::string offLabel;
};

// A continuous (step 0) or stepped range of reals mapped onto the 32-bit values.
class CPluginControl_Linear : public CPluginControl {
public:
    CPluginControl_Linear(OSType id, const std::string& names, double minimum, double maximum,
                          double step, double defaultReal, int32_t flags);
    bool IsOnOff() const override { return false; }
    double GetMinimum() const { return minimum; }
    double GetMaximum() const { return maximum; }
    double GetStep() const { return step; }
    double GetDefaultReal() const { return defaultReal; }

private:
    double minimum;
    double maximum;
    double step;
    double defaultReal;
};

// What a process tells its host. Each member may be null.
struct HostConnection {
    void* context = nullptr;
    // A control changed on the plug-in's side: the host records automation
    // and later sets the control back (HostSetControl).
    void (*automate)(void* context, CEffectProcess* process, int index, int32_t value) = nullptr;
    void (*touch)(void* context, CEffectProcess* process, int index) = nullptr;
    void (*release)(void* context, CEffectProcess* process, int index) = nullptr;
    void (*clip)(void* context, CEffectProcess* process) = nullptr;
};

// A view's placement, in the SDK's order.
struct ViewRect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// The native window behind the host's window reference (our hosts hand the
// native handle itself).
void* NativeWindowFromReference(intptr_t reference);

// The sample pointer and frame count of one offline channel. On entry the
// count is the buffer's length; after a render an output holds the frames
// written and an input 0.
struct ChannelDescriptor {
    float* samples = nullptr;
    int32_t frames = 0;
};

// Base of a process object: its controls (1-based), settings chunk, meters
// and the hooks the program overrides. The host calls the Host* operations;
// the hooks run from them.
class CEffectProcess {
public:
    CEffectProcess();
    virtual ~CEffectProcess();
    CEffectProcess(const CEffectProcess&) = delete;
    CEffectProcess& operator=(const CEffectProcess&) = delete;

    virtual CEffectProcessRTAS* AsRealTime() { return nullptr; }
    virtual CEffectProcessAS* AsOffline() { return nullptr; }

    // ---- what the host calls ----
    void SetEffectType(CEffectType* type);
    CEffectType* GetEffectType() const { return effectType; }
    void SetHostConnection(const HostConnection* c) { host = c; }
    void SetSampleRate(int32_t rate) { sampleRate = rate; }
    // Builds the controls (buildHostControls), once.
    ComponentResult HostInitialize();
    // The host sets a control (automation, a control surface, the echo of a
    // change the process sent): stores it, brings it into the plug-in, then
    // tells the plug-in it changed.
    ComponentResult HostSetControl(int index, int32_t value);
    // The chunk of all control values: magic, version, count, then per
    // control in index order its id and value (32-bit little-endian each).
    std::vector<uint8_t> HostSaveChunk() const;
    ComponentResult HostRestoreChunk(OSType chunkId, const std::vector<uint8_t>& chunk);
    void HostReadMeters(int32_t* values, int32_t* clips) { readMeters(values, clips); }
    void HostClose() { closeInstance(); }
    bool IsClipIndicatorSet() const { return clipIndicator; }
    void ClearClipIndicator() { clipIndicator = false; }

    // ---- for the plug-in ----
    int32_t GetSampleRate() const { return sampleRate; }
    int CountControls() const { return int(controls.size()); }
    // Owned from now on; its index is the new count.
    int AddControl(CPluginControl* control);
    CPluginControl* GetControl(int index) const;
    ComponentResult GetControlValue(int index, int32_t* value) const;
    ComponentResult GetControlDefaultValue(int index, int32_t* value) const;
    // The index of a master bypass control, 0 when there is none.
    int GetMasterBypassIndex() const { return 0; }
    // Brings the stored value of a control into the plug-in again.
    void UpdateControl(int index, int32_t flags);
    // Restores every control's value from a chunk; the chunk is checked whole
    // first and nothing changes unless all of it fits these controls.
    ComponentResult RestoreControlsFromChunk(const std::vector<uint8_t>& chunk);
    int CountMeterChannels() const;
    void SetClipIndicator();
    void TouchHostControl(int index);
    void ReleaseHostControl(int index);
    bool HasHostConnection() const { return host != nullptr; }
    virtual void idleHook(int32_t flags) { (void)flags; }
    // Where the host's plug-in area starts in its window: the plug-in's
    // view is offset by this much (negative: the area lies below the top).
    void SetViewOffset(int16_t vertical, int16_t horizontal);
    int16_t GetViewVerticalOffset() const { return viewOffsetV; }
    int16_t GetViewHorizontalOffset() const { return viewOffsetH; }
    intptr_t GetAttachedWindow() const { return attachedWindow; }
    int32_t UseBundleResourceFile() { return 0; }
    void RestoreResourceFile(int32_t previous) { (void)previous; }

    // ---- hooks ----
    virtual void buildHostControls() {}
    // The set-control operation: the base stores the value and tells the host.
    virtual ComponentResult applyControlChange(int index, int32_t value);
    virtual void reapplyControl(int index) { (void)index; }
    virtual void onControlValueChanged(int index, int32_t value) { (void)index; (void)value; }
    virtual ComponentResult restoreSettingsChunk(OSType chunkId, const std::vector<uint8_t>& chunk);
    virtual void readMeters(int32_t* values, int32_t* clips);
    virtual void closeInstance() {}

    // ---- view hooks (the host's user-interface thread) ----
    // The size of the plug-in's view; all 0 here.
    virtual void getViewRect(ViewRect* rect);
    // A new view for the host's window, owned by the host; null here.
    virtual CCustomView* createView() { return nullptr; }
    // The host gives its window (0: it takes it away again).
    virtual ComponentResult attachWindow(intptr_t windowReference);
    // The control at a point (packed vertical, horizontal), 0 for none.
    virtual ComponentResult findControlAt(int32_t packedPosition, int32_t* index);
    virtual void controlNotification(int index, int32_t first, int32_t second);

private:
    CEffectType* effectType = nullptr;
    intptr_t attachedWindow = 0;
    int16_t viewOffsetV = 0;
    int16_t viewOffsetH = 0;
    const HostConnection* host = nullptr;
    int32_t sampleRate = 44100;
    bool initialized = false;
    bool clipIndicator = false;
    std::vector<std::unique_ptr<CPluginControl>> controls;
};

// Real-time processes: one render call per host block.
class CEffectProcessRTAS : public virtual CEffectProcess {
public:
    CEffectProcessRTAS* AsRealTime() override { return this; }
    // inputs and outputs hold one pointer each for a mono type, two for stereo.
    virtual void render(float** inputs, float** outputs, int frames) = 0;
};

// Offline processes: the host fills the channel descriptors, then renders.
class CEffectProcessAS : public virtual CEffectProcess {
public:
    CEffectProcessAS* AsOffline() override { return this; }
    virtual void renderOffline(void* argument) = 0;
    // Null when the host gave no descriptor for the channel.
    ChannelDescriptor* GetInputDescriptor(int channel) const;
    ChannelDescriptor* GetOutputDescriptor(int channel) const;
    void SetDescriptors(ChannelDescriptor* in0, ChannelDescriptor* in1, ChannelDescriptor* out0,
                        ChannelDescriptor* out1);

private:
    ChannelDescriptor* inputs[2] = {nullptr, nullptr};
    ChannelDescriptor* outputs[2] = {nullptr, nullptr};
};

// Views: the plain view a process hands the host, and custom views made by
// name from the registry.
class CCustomView {
public:
    virtual ~CCustomView();
    virtual void setRect(int16_t top, int16_t left, int16_t bottom, int16_t right);
    virtual void setCustomUI(void* customUI) { (void)customUI; }
    virtual void setAttached(int32_t state) { attached = state; }
    void AddSubView(CCustomView* view);   // owned
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    int32_t attached = 0;

private:
    std::vector<std::unique_ptr<CCustomView>> subViews;
};

class CNoResourceView : public CCustomView {};

using ViewCreator = CCustomView* (*)();
void RegisterViewCreator(const std::string& typeName, ViewCreator creator);
// A view from a description "!<type name>[...]", placed at the rectangle; null
// for an unknown type name.
CCustomView* CreateViewFromDescription(const std::string& description, int16_t left, int16_t top,
                                       int16_t right, int16_t bottom);

// The program's factory of its one group (null when it cannot be made).
CEffectGroup* createEffectGroup();

// The bundle's export: makes and initialises the group; kErrNoGroup when the
// factory gave none. The host deletes the group through DeletePlugIn.
extern "C" ComponentResult NewPlugIn(CEffectGroup** group);
extern "C" void DeletePlugIn(CEffectGroup* group);
using NewPlugInFunction = ComponentResult (*)(CEffectGroup**);
using DeletePlugInFunction = void (*)(CEffectGroup*);

#ifdef _WIN32
// WinPlugInOpen's and WinPlugInClose's answer for a null module handle, or
// a close without an open.
constexpr ComponentResult kErrNotOpened = -7005;
// A host on Windows also opens the bundle with its module handle before
// NewPlugIn and closes it after the last DeletePlugIn; the routine
// descriptor is the main entry, NewPlugIn.
extern "C" ComponentResult WinPlugInOpen(void* moduleInstance);
extern "C" ComponentResult WinPlugInClose();
extern "C" NewPlugInFunction _PI_GetRoutineDescriptor();
using WinPlugInOpenFunction = ComponentResult (*)(void*);
using WinPlugInCloseFunction = ComponentResult (*)();
using RoutineDescriptorFunction = NewPlugInFunction (*)();
#endif
