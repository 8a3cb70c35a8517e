// render/mesh_draw.h: one mesh, or a set of them in index order, in immediate mode with whatever
// state the calling layer set. Main thread, GL context current.
#pragma once

#include "assets/meshes.h"

void drawMeshSolid(const Mesh& mesh);  // GL_TRIANGLES; leaves the last corner's tex coord current
void drawMeshWire(const Mesh& mesh);   // one GL_LINE_LOOP through every corner of every face
void drawMeshSetSolid(const MeshSet& set);  // drawMeshSolid on meshes 0 .. count - 1
void drawMeshSetWire(const MeshSet& set);   // drawMeshWire on meshes 0 .. count - 1
