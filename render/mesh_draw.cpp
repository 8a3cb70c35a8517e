#include "render/mesh_draw.h"

void drawMeshSolid(const Mesh&) {}
void drawMeshWire(const Mesh&) {}
