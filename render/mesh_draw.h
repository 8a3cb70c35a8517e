// render/mesh_draw.h: one mesh, or a set of them in index order, in immediate mode with whatever
// state the calling layer set. Main thread, GL context current.
#pragma once

#include "assets/meshes.h"

// False for frames nobody sees (a run-up's, and the headless run's state-only frames): the mesh
// routines then make every call but the draw itself, so they leave the same GL state and cost no
// vertex work. Written only by setStateOnlyFrames (shell/run_up.h, for the run-up and for
// shell/show_run.h setStateOnly) and openShow; true in the demo's own frames.
extern bool meshDrawsOn;

void drawMeshSolid(const Mesh& mesh);  // GL_TRIANGLES; leaves the last corner's tex coord current
void drawMeshWire(const Mesh& mesh);   // one GL_LINE_LOOP through every corner of every face
void drawMeshSetSolid(const MeshSet& set);  // drawMeshSolid on meshes 0 .. count - 1
void drawMeshSetWire(const MeshSet& set);   // drawMeshWire on meshes 0 .. count - 1
