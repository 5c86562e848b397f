#pragma once
// The host's own library that a bundle links against: registration of a
// process as a direct MIDI client, the host tempo through that registration,
// and the conversion of a host window reference. Shared between the host and
// every bundle it loads, so the host sets what it answers here.
#include <cstdint>

#define BRV_PT_HOST_API extern "C" __attribute__((visibility("default")))

struct MidiClientRecord {
    void* client;
    int32_t version;
    int32_t instanceNumber;
};

// 0 and the record filled when the host accepts that interface version.
BRV_PT_HOST_API int32_t RegisterDirectMidiClient(int32_t version, int32_t instanceNumber,
                                                 MidiClientRecord* record);
// 0 when the record was registered; it is then no longer.
BRV_PT_HOST_API int32_t UnregisterDirectMidiClient(MidiClientRecord* record);
// 0 and *bpm set; fails below version 2 or for an unregistered record.
BRV_PT_HOST_API int32_t QueryHostTempo(const MidiClientRecord* record, double* bpm);
// The native window of a host window reference (0 for 0).
BRV_PT_HOST_API void* HostWindowToNative(intptr_t reference);

// ---- what the host sets ----
// The highest interface version accepted (0: none).
BRV_PT_HOST_API void HostLibrarySetMidiVersion(int32_t highestAccepted);
BRV_PT_HOST_API void HostLibrarySetTempo(double bpm, bool readable);
BRV_PT_HOST_API void HostLibrarySetUnregisterFails(bool fails);
// Clients registered and not unregistered.
BRV_PT_HOST_API int32_t HostLibraryCountClients();
// The instance numbers of the registered clients, ascending; how many there are.
BRV_PT_HOST_API int32_t HostLibraryInstanceNumbers(int32_t* numbers, int32_t capacity);
