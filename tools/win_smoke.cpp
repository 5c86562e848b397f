// Windows smoke program: links the core with its Win32 back end and checks a
// few results of the platform calls. Exit code 0 when all hold.
#include "core/BiquadFilter.h"
#include "core/TickClock.h"
#include "core/Utilities.h"
#include "core/os/OSServices.h"

#include <cstdio>
#include <string>

namespace {

int failures = 0;

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

} // namespace

int main()
{
    Check(utf8util::UTF8ToUTF16("a\xF0\x9F\x8E\xB8") == UTF16String({u'a', 0xD83C, 0xDFB8}), "UTF-8 to UTF-16");
    Check(utf8util::UTF16ToUTF8({u'a', 0xD83C, 0xDFB8}) == "a\xF0\x9F\x8E\xB8", "UTF-16 to UTF-8");
    try {
        utf8util::UTF8ToUTF16(std::string("\xFF"));
        Check(false, "invalid UTF-8 throws");
    } catch (const utf8util::utf8_conversion_error& e) {
        Check(e.error_code() == 1113 && e.direction() == 1, "invalid UTF-8 error code");
    }
    Check(FourCharCodeToString(StringToFourCharCode("ab")) == "xxba", "four-character codes");

    UTF16String documents;
    Check(brv::os::DocumentsFolder(true, &documents) && brv::os::FolderExists(documents), "documents folder");
    UTF16String value = u"untouched";
    Check(!ReadRegistryStringCurrentUser(u"Software\\Brolvane\\No Such Key", u"HelpPath", &value, true) &&
              value == u"untouched",
          "missing registry key");
    Check(!ShellOpen("-help") && !ShellOpen("C:\\no\\such\\file.pdf"), "rejected shell targets");

    const std::string path = utf8util::UTF16ToUTF8(documents) + "\\brv_smoke_\xE2\x82\xAC.txt";
    if (FILE* f = OpenFileUTF8(path, "w")) {
        std::fputs("ok", f);
        std::fclose(f);
        FILE* again = OpenFileUTF8(path, "rb");
        Check(again != nullptr, "reopen by UTF-8 path");
        if (again)
            std::fclose(again);
        // By its UTF-16 name: the narrow remove reads the path in the ANSI
        // code page and would leave the file behind.
        Check(_wremove(reinterpret_cast<const wchar_t*>(utf8util::UTF8ToUTF16(path).c_str())) == 0,
              "remove by UTF-16 path");
    } else {
        Check(false, "open by UTF-8 path");
    }

    CBiquadFilter filter;
    filter.DesignLowPass(1000.0f, true);
    float y = 0.0f;
    for (int i = 0; i < 1000; ++i)
        y = filter.ProcessSample(1.0f);
    Check(y > 0.99f && y < 1.01f, "biquad low-pass passes DC");

    const uint32_t start = brv::CurrentTick();
    Check(brv::CurrentTick() - start < 1000u, "tick clock");

    std::printf("%s\n", failures ? "win_smoke: failures" : "win_smoke: ok");
    return failures ? 1 : 0;
}
