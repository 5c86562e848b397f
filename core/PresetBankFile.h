#pragma once
#include <string>

class CBRVDSPAlgInterface;
class CPresetRecord;
class TiXmlDocument;

// The user preset bank: one property-list XML file shared by all pedals of
// every plug-in instance, one section per pedal named after its
// four-character id. Written, never read back into an algorithm.
//
// Threads: the user-interface thread. Instances in other threads or
// processes may use the same file; every save and deletion re-reads it under
// a lock.
class CPresetBankFile {
public:
    CPresetBankFile();
    ~CPresetBankFile();
    CPresetBankFile(const CPresetBankFile&) = delete;
    CPresetBankFile& operator=(const CPresetBankFile&) = delete;

    // 0: an existing bank was read; 1: a new bank was created; -1: no usable
    // path, the file failed to parse (it is set aside and a fresh bank is
    // started) or a new bank could not be written. A file far larger or
    // nested far deeper than any bank counts as one that failed to parse.
    int Open(const std::string& path);
    // Writes an empty bank of `version` to `path`; whether it was written.
    bool Create(const std::string& path, float version);
    // Puts `preset` into the section of `algorithm`'s pedal (appended, or with
    // replace into the entry of the same name) and writes the file; whether
    // the file was written.
    bool SavePreset(CPresetRecord* preset, CBRVDSPAlgInterface* algorithm, bool replace);
    // Takes the first entry named `name` out of the section of `algorithm`'s
    // pedal and writes the file; the other entries keep their numbers. True
    // when the file now lacks that entry: written without it, or it held none
    // (then nothing is written). False when the bank cannot be locked, read,
    // parsed or written.
    bool DeletePreset(const std::string& name, CBRVDSPAlgInterface* algorithm);

    std::string path;
    TiXmlDocument* document;
};

// Full UTF-8 path of the bank file in the per-user or the shared documents
// folder, creating its folders (the documents folder too) when missing; a
// new per-user folder is private to the user. Empty when the documents folder
// cannot be found or is not an absolute path.
std::string GetPresetBankPath(bool perUser);

// The host-side interface reaches the bank only through these four, so that
// a program linked without the bank library (the VST plug-ins) needs no XML
// library: there the core's stand-ins open no bank, save and delete nothing.
//
// A new bank object opened on the bank of the per-user or the shared
// documents folder (GetPresetBankPath), owned by the caller; null without the
// bank library.
CPresetBankFile* OpenPresetBank(bool perUser);
// Deletes a bank that OpenPresetBank gave (null allowed).
void ClosePresetBank(CPresetBankFile* bank);
// bank->SavePreset, false without a bank.
bool SaveToPresetBank(CPresetBankFile* bank, CPresetRecord* preset, CBRVDSPAlgInterface* algorithm,
                      bool replace);
// bank->DeletePreset, false without a bank.
bool DeleteFromPresetBank(CPresetBankFile* bank, const std::string& name,
                          CBRVDSPAlgInterface* algorithm);
