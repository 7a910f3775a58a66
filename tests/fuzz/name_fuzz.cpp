// Arbitrary paths through the short name and into a first service frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "form/form1.h"
#include "image/codepage.h"
#include "image/shortname.h"
#include "testkit/fakes.h"

using namespace tirn;
using namespace tirn::test;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    const std::string name = ShortName(Utf8ToCp1251(path));
    if (name.size() > 12) std::abort();
    const std::string shown = Cp1251ToUtf8(name);
    if (Utf8ToCp1251(shown) != name) std::abort();  // the frame must see what loading derived

    Rig rig;
    rig.openPort();
    rig.form->DataSize = kImageMax;
    rig.view.texts[Edit::Edt_z_name] = shown;
    rig.view.texts[Edit::StartBox] = "0000h";
    rig.form->SPtoBuf(0, 0);
    const auto& frame = rig.port->writes.back();
    if (frame.size() != 36 || frame[0] != 0xE6 || frame[1] != 0 || frame[2] != 0) std::abort();
    for (int i = 14; i <= 32; ++i)
        if (frame[i] != 0) std::abort();
    for (int i = 3; i <= 13; ++i)
        if (frame[i] == 0 && name.find('\0') == std::string::npos) std::abort();  // space-filled
    if (frame[33] != 0x80 || frame[34] != 0x80) std::abort();
    return 0;
}
