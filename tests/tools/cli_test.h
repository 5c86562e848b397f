/*
 * Starts a program with posix_spawn, sends its output to files in a temporary folder, and hands
 * back the exit code and the text, with libsndfile helpers for the audio. CommandLineTest makes
 * the folder before each test and removes it afterwards. Run waits for the program itself unless
 * the caller passes a descriptor for standard error; then the caller must reap it through Wait.
 * Only the latest process id is kept, so one such run has to end before the next begins.
 */
#pragma once
// Running a command-line tool as a user runs it, in a folder of the test's
// own, and reading and writing the WAV files it works on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace clitest {

struct Outcome {
    int code = -1;
    std::string out, err;
};

struct Wav {
    int rate = 0, channels = 0, format = 0;
    std::vector<float> samples;   // interleaved
    size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

inline bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline std::string Slurp(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A file that cannot be opened gives a Wav with rate 0 and no frames.
inline Wav ReadWav(const std::string& path)
{
    Wav w;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return w;
    w.rate = info.samplerate;
    w.channels = info.channels;
    w.format = info.format;
    w.samples.resize(size_t(info.frames) * size_t(info.channels));
    // Trims to the frames actually read, in case the header promises more than the file holds.
    w.samples.resize(size_t(sf_readf_float(f, w.samples.data(), info.frames)) * size_t(info.channels));
    sf_close(f);
    return w;
}

inline void WriteWav(const std::string& path, int rate, int channels, const std::vector<float>& samples)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failure here ends only this helper; the calling test is marked failed but goes on.
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    sf_writef_float(f, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    sf_close(f);
}


// A fresh folder per test; `Run` starts `program` with `args`.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the X's, so this must be an array and not a
        // literal.
        char pattern[] = "/tmp/cli_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        out = dir + "/out.wav";
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Runs the program with these arguments; its standard error goes to
    // `stderrFd` when given, else to a file like its standard output.
    Outcome Run(const std::string& program, const std::vector<std::string>& args, int stderrFd = -1)
    {
        std::vector<std::string> all = {program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers look into the strings of all, which must not change until the spawn is
        // done.
        for (std::string& a : all)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        const std::string outPath = dir + "/stdout", errPath = dir + "/stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (stderrFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
        else
            posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        Outcome r;
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        if (spawned != 0)
            return r;
        child = pid;
        // With the caller's descriptor the program may still be running, so code stays -1 and out
        // holds only what has been written so far.
        if (stderrFd < 0)
            r.code = Wait();
        r.out = Slurp(outPath);
        r.err = stderrFd < 0 ? Slurp(errPath) : std::string();
        return r;
    }
    // Returns the exit status, or 128 plus the signal number (SIGSEGV, 11, gives 139). -1 means a
    // failed wait or, with WNOHANG, a program still running.
    int Wait(int options = 0)
    {
        int status = 0;
        if (waitpid(child, &status, options) != child)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string dir, out;
    pid_t child = 0;
};

} // namespace clitest
