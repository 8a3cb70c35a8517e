// render/mesh_draw.h: one mesh in immediate mode, with whatever state the calling layer set.
#pragma once

#include "assets/meshes.h"

void drawMeshSolid(const Mesh& mesh);  // GL_TRIANGLES; leaves the last corner's tex coord current
void drawMeshWire(const Mesh& mesh);   // one GL_LINE_LOOP through every corner of every face
