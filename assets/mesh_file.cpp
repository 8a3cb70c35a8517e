#include "assets/mesh_file.h"

void appendMeshCount(std::vector<uint8_t>&, int32_t) {}
void appendMeshBlock(std::vector<uint8_t>&, const Mesh&,
                     const std::vector<std::array<int32_t, 3>>&) {}
