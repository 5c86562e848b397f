/*
 * Carries the calls between a host and the program's plug-in classes. A group owns effect types, a
 * type makes processes through its attached creator, and a process owns the controls that
 * HostInitialize builds. A change on the plug-in's side goes through applyControlChange, which
 * only stores and reports it; the value reaches the plug-in's hooks when the host sets it back
 * with HostSetControl. Restoring a chunk stores all values first, then runs those same hooks
 * control by control.
 */
#include "platform/protools/EffectSDK.h"

#include <cmath>
#include <map>

namespace {

// Restoring accepts only this exact version, so raising it makes earlier chunks unreadable.
constexpr uint32_t kChunkVersion = 1;
// Three words of four bytes: chunk id, version, control count.
constexpr size_t kChunkHeaderBytes = 12;
constexpr size_t kChunkEntryBytes = 8;

void PutWord(std::vector<uint8_t>& out, uint32_t v)
{
    // Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(v >> shift));
}

// The caller must have checked that four bytes exist from position at.
uint32_t GetWord(const std::vector<uint8_t>& in, size_t at)
{
    return uint32_t(in[at]) | (uint32_t(in[at + 1]) << 8) | (uint32_t(in[at + 2]) << 16) |
           (uint32_t(in[at + 3]) << 24);
}

std::map<std::string, ViewCreator>& ViewRegistry()
{
    // Built on first use, so a registration that runs during static initialisation of another file
    // already finds a working map.
    static std::map<std::string, ViewCreator> registry;
    return registry;
}

} // namespace

// ---- effect types -----------------------------------------------------------

CEffectType::CEffectType(OSType typeId, OSType plugInId, uint32_t category)
    : typeId(typeId), plugInId(plugInId), category(category)
{
}

CEffectType::~CEffectType() = default;

CEffectProcess* CEffectType::CreateProcess()
{
    CEffectProcess* process = creator ? creator() : nullptr;
    // The type is set only after construction, so a process's constructor still sees a null type
    // and 0 meter channels.
    if (process)
        process->SetEffectType(this);
    return process;
}

void CEffectTypeRTAS::SetStemFormats(int32_t input, int32_t output, int32_t flags)
{
    inputStem = input;
    outputStem = output;
    stemFlags = flags;
}

void CEffectTypeAS::SetChannelCounts(int32_t inputs, int32_t outputs)
{
    inputCount = inputs;
    outputCount = outputs;
}

// ---- group ------------------------------------------------------------------

CEffectGroup::CEffectGroup() = default;
CEffectGroup::~CEffectGroup() = default;

void CEffectGroup::initialize()
{
    // Runs from here and not from the constructor, because a base constructor cannot reach the
    // derived override.
    createEffectTypes();
}

void CEffectGroup::yieldToHost()
{
    if (hostYield)
        hostYield(hostYieldContext);
}

void CEffectGroup::SetManufacturer(const std::string& name, OSType code)
{
    manufacturerName = name;
    manufacturerCode = code;
}

void CEffectGroup::SetPlugInNames(const std::string& names, int32_t v)
{
    plugInNames = names;
    version = v;
}

bool CEffectGroup::HasGroupCapability(int32_t capability) const
{
    for (int32_t c : groupCapabilities)
        if (c == capability)
            return true;
    return false;
}

// The group deletes its types with itself, so a type must come from new and be added once only.
void CEffectGroup::AddEffectType(CEffectType* type)
{
    if (!type)
        return;
    type->group = this;
    types.emplace_back(type);
}

// ---- controls ---------------------------------------------------------------

CPluginControl::CPluginControl(OSType id, const std::string& names, int32_t defaultValue, int32_t flags)
    : id(id), names(names), value(defaultValue), defaultValue(defaultValue), flags(flags)
{
}

CPluginControl_OnOff::CPluginControl_OnOff(OSType id, const std::string& names, bool defaultOn,
                                           int32_t flags, const std::string& onLabel,
                                           const std::string& offLabel)
    : CPluginControl(id, names, defaultOn ? INT32_MAX : INT32_MIN, flags),
      onLabel(onLabel),
      offLabel(offLabel)
{
}

namespace {

// The 32-bit value of a real in [minimum, maximum], nearest, ends exact.
int32_t RealToControlValue(double real, double minimum, double maximum)
{
    // An empty or reversed range maps to 0.0, which also avoids dividing by zero.
    double x = maximum > minimum ? (real - minimum) / (maximum - minimum) : 0.0;
    // Written as a negation so that NaN, which fails every comparison, also ends up at 0.0.
    if (!(x >= 0.0))
        x = 0.0;
    if (x > 1.0)
        x = 1.0;
    // Spreads 0..1 over all 32-bit values; adding 0.5 before floor rounds to nearest. For 5 in
    // 0..10, x is 0.5, the sum is -0.5 + 0.5 and the result 0; 0 gives INT32_MIN and 10 gives
    // INT32_MAX.
    const double v = std::floor(x * 4294967295.0 - 2147483648.0 + 0.5);
    return v >= 2147483647.0 ? INT32_MAX : int32_t(v);
}

} // namespace

// The control value comes from the default clamped to the range, while defaultReal keeps the
// number as passed. The step is stored only and does not round the default.
CPluginControl_Linear::CPluginControl_Linear(OSType id, const std::string& names, double minimum,
                                             double maximum, double step, double defaultReal,
                                             int32_t flags)
    : CPluginControl(id, names, RealToControlValue(defaultReal, minimum, maximum), flags),
      minimum(minimum),
      maximum(maximum),
      step(step),
      defaultReal(defaultReal)
{
}

// ---- process ----------------------------------------------------------------

CEffectProcess::CEffectProcess() = default;
CEffectProcess::~CEffectProcess() = default;

void CEffectProcess::SetEffectType(CEffectType* type)
{
    effectType = type;
}

ComponentResult CEffectProcess::HostInitialize()
{
    if (initialized)
        return kNoErr;
    // Set before the build, so neither a later call nor one made from inside buildHostControls
    // adds a second set of controls.
    initialized = true;
    buildHostControls();
    return kNoErr;
}

int CEffectProcess::AddControl(CPluginControl* control)
{
    if (!control)
        return 0;
    controls.emplace_back(control);
    // The count after adding is the 1-based index: the first control gets 1, which leaves 0 free
    // to mean refused.
    return int(controls.size());
}

CPluginControl* CEffectProcess::GetControl(int index) const
{
    // Refusing 0 keeps the subtraction below from wrapping. With three controls, 1 to 3 are valid
    // and map to slots 0 to 2.
    if (index < 1 || size_t(index) > controls.size())
        return nullptr;
    return controls[size_t(index) - 1].get();
}

// On an error the caller's value is left untouched.
ComponentResult CEffectProcess::GetControlValue(int index, int32_t* value) const
{
    const CPluginControl* c = GetControl(index);
    if (!c || !value)
        return kErrBadControlIndex;
    *value = c->GetValue();
    return kNoErr;
}

ComponentResult CEffectProcess::GetControlDefaultValue(int index, int32_t* value) const
{
    const CPluginControl* c = GetControl(index);
    if (!c || !value)
        return kErrBadControlIndex;
    *value = c->GetDefaultValue();
    return kNoErr;
}

ComponentResult CEffectProcess::applyControlChange(int index, int32_t value)
{
    CPluginControl* c = GetControl(index);
    if (!c)
        return kErrBadControlIndex;
    c->SetValue(value);
    // The hooks do not run here; they follow when the host answers with HostSetControl. Without a
    // connection the value is just stored.
    if (host && host->automate)
        host->automate(host->context, this, index, value);
    return kNoErr;
}

ComponentResult CEffectProcess::HostSetControl(int index, int32_t value)
{
    CPluginControl* c = GetControl(index);
    if (!c)
        return kErrBadControlIndex;
    // Stored before the hooks, since reapplyControl receives only the index and has to read the
    // value from the control. The automate callback is not called from here, so the host's echo
    // cannot start a loop.
    c->SetValue(value);
    reapplyControl(index);
    onControlValueChanged(index, value);
    return kNoErr;
}

void CEffectProcess::UpdateControl(int index, int32_t flags)
{
    (void)flags;
    const CPluginControl* c = GetControl(index);
    if (!c)
        return;
    reapplyControl(index);
    onControlValueChanged(index, c->GetValue());
}

std::vector<uint8_t> CEffectProcess::HostSaveChunk() const
{
    std::vector<uint8_t> out;
    // Reserves the exact final size: three controls take 12 + 3 * 8 = 36 bytes.
    out.reserve(kChunkHeaderBytes + controls.size() * kChunkEntryBytes);
    PutWord(out, kControlsChunkId);
    PutWord(out, kChunkVersion);
    PutWord(out, uint32_t(controls.size()));
    for (const auto& c : controls) {
        PutWord(out, c->GetId());
        // The cast keeps the bit pattern, so -1 is saved as FF FF FF FF and comes back as -1 on
        // restoring.
        PutWord(out, uint32_t(c->GetValue()));
    }
    return out;
}

ComponentResult CEffectProcess::RestoreControlsFromChunk(const std::vector<uint8_t>& chunk)
{
    // Session files are untrusted: everything is checked before anything is
    // written. Ids repeat among controls, so each entry is matched by its
    // position and its id must agree with the control there.
    if (chunk.size() < kChunkHeaderBytes || GetWord(chunk, 0) != kControlsChunkId ||
        GetWord(chunk, 4) != kChunkVersion)
        return kErrBadChunk;
    // Readable only because the size test above has already established a full header.
    const uint32_t count = GetWord(chunk, 8);
    // The size must match exactly, so trailing bytes are refused too, and the reads in both loops
    // stay inside the chunk.
    if (count != controls.size() || chunk.size() != kChunkHeaderBytes + size_t(count) * kChunkEntryBytes)
        return kErrBadChunk;
    for (size_t i = 0; i < count; ++i)
        if (GetWord(chunk, kChunkHeaderBytes + i * kChunkEntryBytes) != controls[i]->GetId())
            return kErrBadChunk;
    for (size_t i = 0; i < count; ++i)
        controls[i]->SetValue(int32_t(GetWord(chunk, kChunkHeaderBytes + i * kChunkEntryBytes + 4)));
    return kNoErr;
}

ComponentResult CEffectProcess::restoreSettingsChunk(OSType chunkId, const std::vector<uint8_t>& chunk)
{
    if (chunkId != kControlsChunkId)
        return kErrBadChunk;
    // Every value is in place before the first hook runs, so a hook that looks at another control
    // sees its restored value, not the old one.
    const ComponentResult result = RestoreControlsFromChunk(chunk);
    if (result != kNoErr)
        return result;
    // Indices start at 1, so a master bypass index of 0 excludes no control.
    for (int i = 1; i <= CountControls(); ++i)
        if (i != GetMasterBypassIndex())
            UpdateControl(i, 0);
    return kNoErr;
}

ComponentResult CEffectProcess::HostRestoreChunk(OSType chunkId, const std::vector<uint8_t>& chunk)
{
    // Goes through the virtual hook, so a derived process can handle further chunk ids or add work
    // around the restore.
    return restoreSettingsChunk(chunkId, chunk);
}

// Both arrays need room for CountMeterChannels() entries, which is at most kMaxMeterChannels.
void CEffectProcess::readMeters(int32_t* values, int32_t* clips)
{
    for (int i = 0; i < CountMeterChannels(); ++i) {
        values[i] = 0;
        clips[i] = 0;
    }
}

int CEffectProcess::CountMeterChannels() const
{
    if (!effectType)
        return 0;
    const int n = effectType->CountOutputs();
    // Limits the type's count to 0..48: -1 gives 0 and 60 gives 48.
    return n < 0 ? 0 : (n > kMaxMeterChannels ? kMaxMeterChannels : n);
}

void CEffectProcess::SetClipIndicator()
{
    // Stays set until ClearClipIndicator, and is set before the callback so that the host can
    // already read it there.
    clipIndicator = true;
    if (host && host->clip)
        host->clip(host->context, this);
}

void CEffectProcess::TouchHostControl(int index)
{
    if (host && host->touch)
        host->touch(host->context, this, index);
}

void CEffectProcess::ReleaseHostControl(int index)
{
    if (host && host->release)
        host->release(host->context, this, index);
}

void CEffectProcess::SetViewOffset(int16_t vertical, int16_t horizontal)
{
    viewOffsetV = vertical;
    viewOffsetH = horizontal;
}

void CEffectProcess::getViewRect(ViewRect* rect)
{
    if (rect)
        *rect = ViewRect{0, 0, 0, 0};
}

ComponentResult CEffectProcess::attachWindow(intptr_t windowReference)
{
    attachedWindow = windowReference;
    return kNoErr;
}

ComponentResult CEffectProcess::findControlAt(int32_t, int32_t* index)
{
    // 0 can stand for no control because control indices start at 1.
    if (index)
        *index = 0;
    return kNoErr;
}

void CEffectProcess::controlNotification(int, int32_t, int32_t) {}

void* NativeWindowFromReference(intptr_t reference)
{
    return reinterpret_cast<void*>(reference);
}

// ---- offline ----------------------------------------------------------------

ChannelDescriptor* CEffectProcessAS::GetInputDescriptor(int channel) const
{
    return channel == 0 || channel == 1 ? inputs[channel] : nullptr;
}

ChannelDescriptor* CEffectProcessAS::GetOutputDescriptor(int channel) const
{
    return channel == 0 || channel == 1 ? outputs[channel] : nullptr;
}

// Only the pointers are kept, so the descriptors must outlive the renders that use them. A null
// marks a channel without a descriptor.
void CEffectProcessAS::SetDescriptors(ChannelDescriptor* in0, ChannelDescriptor* in1,
                                      ChannelDescriptor* out0, ChannelDescriptor* out1)
{
    inputs[0] = in0;
    inputs[1] = in1;
    outputs[0] = out0;
    outputs[1] = out1;
}

// ---- views ------------------------------------------------------------------

CCustomView::~CCustomView() = default;

void CCustomView::setRect(int16_t t, int16_t l, int16_t b, int16_t r)
{
    top = t;
    left = l;
    bottom = b;
    right = r;
}

// The parent deletes its subviews with itself, so a view may have one parent only.
void CCustomView::AddSubView(CCustomView* view)
{
    if (view)
        subViews.emplace_back(view);
}

void RegisterViewCreator(const std::string& typeName, ViewCreator creator)
{
    // Registering a name again replaces its earlier creator.
    ViewRegistry()[typeName] = creator;
}

CCustomView* CreateViewFromDescription(const std::string& description, int16_t left, int16_t top,
                                       int16_t right, int16_t bottom)
{
    if (description.empty() || description[0] != '!')
        return nullptr;
    const size_t end = description.find('[');
    // Takes the text between the mark and the bracket: in "!Meter[1]" the bracket is at 6, so 5
    // characters from position 1 give "Meter". Without a bracket the rest of the string is the
    // name.
    const std::string name = description.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    // Uses find because operator[] would insert an empty entry for each unknown name.
    auto it = ViewRegistry().find(name);
    if (it == ViewRegistry().end() || !it->second)
        return nullptr;
    CCustomView* view = it->second();
    // The rectangle arrives left first, but setRect takes top first.
    if (view)
        view->setRect(top, left, bottom, right);
    return view;
}
