#include "assets/meshes.h"

MeshSet setObj1;
MeshSet setObj2;
MeshSet setObj3;
MeshSet setBla;

bool loadMeshes(std::string&) { return true; }
bool loadMeshSet(const char*, MeshSet&, std::string&) { return true; }
bool parseMeshSet(const uint8_t*, size_t, const char*, MeshSet&, std::string&) { return true; }
void freeMeshes() {}
void freeMeshSet(MeshSet&) {}
void freeMesh(Mesh&) {}
