/*
 * Answers MIDI client registration and tempo queries from one in-memory state. A client registers
 * its record, may then ask for the tempo, and unregisters; the HostLibrary functions choose how
 * those calls answer and report who is registered. One mutex guards everything they share.
 */
#include "platform/protools_host/HostLibrary.h"

#include <algorithm>
#include <mutex>
#include <vector>
#include <set>

namespace {

struct HostState {
    std::mutex lock;
    int32_t highestVersion = 7;
    double tempo = 120.0;
    bool tempoReadable = true;
    bool unregisterFails = false;
    // Holds the callers' own records by address, so a record must stay alive until it is
    // unregistered.
    std::set<const MidiClientRecord*> clients;
};

HostState& State()
{
    static HostState state;
    return state;
}

// Any non-null value will do as the host's client reference.
int clientToken;

} // namespace

int32_t RegisterDirectMidiClient(int32_t version, int32_t instanceNumber, MidiClientRecord* record)
{
    HostState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!record || version < 1 || version > s.highestVersion)
        return -1;
    record->client = &clientToken;
    record->version = version;
    record->instanceNumber = instanceNumber;
    // Registering the same record again updates its fields but still counts as one client.
    s.clients.insert(record);
    return 0;
}

int32_t UnregisterDirectMidiClient(MidiClientRecord* record)
{
    HostState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The forced failure is tested before erase, so the record then stays registered.
    if (!record || s.unregisterFails || s.clients.erase(record) == 0)
        return -1;
    return 0;
}

int32_t QueryHostTempo(const MidiClientRecord* record, double* bpm)
{
    HostState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // A tempo needs a record registered with version 2 or higher; on failure bpm is left
    // unchanged.
    if (!record || !bpm || record->version < 2 || !record->client || !s.tempoReadable ||
        s.clients.count(record) == 0)
        return -1;
    *bpm = s.tempo;
    return 0;
}

void* HostWindowToNative(intptr_t reference)
{
    return reinterpret_cast<void*>(reference);
}

void HostLibrarySetMidiVersion(int32_t highestAccepted)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().highestVersion = highestAccepted;
}

void HostLibrarySetTempo(double bpm, bool readable)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().tempo = bpm;
    State().tempoReadable = readable;
}

void HostLibrarySetUnregisterFails(bool fails)
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().unregisterFails = fails;
}

int32_t HostLibraryCountClients()
{
    std::lock_guard<std::mutex> guard(State().lock);
    return int32_t(State().clients.size());
}

int32_t HostLibraryInstanceNumbers(int32_t* numbers, int32_t capacity)
{
    std::lock_guard<std::mutex> guard(State().lock);
    std::vector<int32_t> all;
    for (const MidiClientRecord* r : State().clients)
        all.push_back(r->instanceNumber);
    // The set is ordered by address, so sorting makes the result repeatable.
    std::sort(all.begin(), all.end());
    for (int32_t i = 0; i < capacity && size_t(i) < all.size(); ++i)
        numbers[i] = all[size_t(i)];
    // Returns the full count even when fewer fit: three clients with capacity 2 write the two
    // lowest numbers and return 3.
    return int32_t(all.size());
}
