// glb-writer: builds the application's robot figure with the scene graph and writes it as the
// binary glTF resource "Vaveduze.glb".
#include <cstdio>
#include <fstream>

#include "tools/glb-writer/GLBWriter.h"
#include "tools/glb-writer/Vaveduze.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: glb-writer OUT.glb\n");
        return 2;
    }
    const auto bytes =
        qv::glbwriter::writeGLB(*qv::glbwriter::vaveduzeModel(), "Quorvel glb-writer");
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "glb-writer: %s could not be written\n", argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], bytes.size());
    return 0;
}
