// The four mesh files. Shapes are built in GL axes; the file writer reorders the positions.
#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "assets/mesh_file.h"
#include "tools/demo_assets/kit.h"

namespace {

struct MeshFile {
    std::vector<Mesh> meshes;
};

Vec3 add(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 sub(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 scale(Vec3 a, double s) {
    return {static_cast<float>(a.x * s), static_cast<float>(a.y * s), static_cast<float>(a.z * s)};
}
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Vec3 a) {
    return std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
}
Vec3 normalize(Vec3 a) {
    const double l = length(a);
    return l > 0 ? scale(a, 1.0 / l) : Vec3{0, 1, 0};
}
Vec3 vec(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

using Surface = std::function<Vec3(double u, double v)>;

// A (segmentsU + 1) x (segmentsV + 1) grid of vertices over u, v in 0..1; the seam vertices are
// doubled so texture coordinates run on without wrapping, and welded again for the normals.
void addGrid(Mesh& mesh, int segmentsU, int segmentsV, const Surface& surface, double repeatU,
             double repeatV) {
    const int first = static_cast<int>(mesh.positions.size());
    for (int j = 0; j <= segmentsV; ++j) {
        for (int i = 0; i <= segmentsU; ++i) {
            const double u = double(i) / segmentsU;
            const double v = double(j) / segmentsV;
            mesh.positions.push_back(surface(u, v));
            mesh.texCoords.push_back(
                {static_cast<float>(u * repeatU), static_cast<float>(v * repeatV)});
        }
    }
    const int row = segmentsU + 1;
    for (int j = 0; j < segmentsV; ++j) {
        for (int i = 0; i < segmentsU; ++i) {
            const int a = first + j * row + i;
            const int b = a + 1;
            const int c = a + row;
            const int d = c + 1;
            mesh.faces.push_back({{a, c, b}});
            mesh.faces.push_back({{b, c, d}});
        }
    }
}

// Smooth normals: area-weighted face normals summed over every vertex at the same position.
void finishMesh(Mesh& mesh) {
    mesh.vertexCount = static_cast<int32_t>(mesh.positions.size());
    mesh.faceCount = static_cast<int32_t>(mesh.faces.size());
    mesh.texCoordCount = static_cast<int32_t>(mesh.texCoords.size());
    std::vector<std::array<double, 3>> sums(mesh.positions.size(), {0, 0, 0});
    for (const Face& face : mesh.faces) {
        const Vec3 p0 = mesh.positions[face.corner[0]];
        const Vec3 n =
            cross(sub(mesh.positions[face.corner[1]], p0), sub(mesh.positions[face.corner[2]], p0));
        for (int32_t corner : face.corner) {
            sums[corner][0] += n.x;
            sums[corner][1] += n.y;
            sums[corner][2] += n.z;
        }
    }
    std::map<std::array<float, 3>, std::array<double, 3>> welded;
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3 p = mesh.positions[i];
        auto& sum = welded[{p.x, p.y, p.z}];
        for (int k = 0; k < 3; ++k) sum[k] += sums[i][k];
    }
    // Rounded to float in one pass and normalised from memory in the next. In one pass, GCC 12 at
    // -O3 packs x and y of that float -> double round trip into vector conversions and its value
    // numbering then drops the pair, so 2 % of the normals came out an ulp or two off.
    mesh.normals.clear();
    for (const Vec3& p : mesh.positions) {
        const auto& sum = welded[{p.x, p.y, p.z}];
        mesh.normals.push_back(vec(sum[0], sum[1], sum[2]));
    }
    for (Vec3& normal : mesh.normals) normal = normalize(normal);
}

std::vector<uint8_t> writeMeshFile(const MeshFile& file) {
    std::vector<uint8_t> out;
    appendMeshCount(out, static_cast<int32_t>(file.meshes.size()));
    for (size_t m = 0; m < file.meshes.size(); ++m) {
        const Mesh& mesh = file.meshes[m];
        // Mesh number, smoothing group, face number: nothing reads them, but they are never 0.
        std::vector<std::array<int32_t, 3>> unused;
        for (int32_t f = 0; f < mesh.faceCount; ++f) {
            unused.push_back({static_cast<int32_t>(m + 1), 1, f + 1});
        }
        appendMeshBlock(out, mesh, unused);
    }
    return out;
}

Mesh gridMesh(int segmentsU, int segmentsV, const Surface& surface, double repeatU = 1,
              double repeatV = 1) {
    Mesh mesh{};
    addGrid(mesh, segmentsU, segmentsV, surface, repeatU, repeatV);
    finishMesh(mesh);
    return mesh;
}

// A torus about the y axis through `centre`.
Mesh torusMesh(Vec3 centre, double major, double minor, int segmentsU, int segmentsV,
               double repeatU = 4) {
    return gridMesh(
        segmentsU, segmentsV,
        [=](double u, double v) {
            const double a = 2 * kPi * u;
            const double b = 2 * kPi * v;
            const double r = major + minor * detCos(b);
            return add(centre, vec(r * detCos(a), minor * detSin(b), r * detSin(a)));
        },
        repeatU, 1);
}

Mesh sphereMesh(Vec3 centre, Vec3 radii, int segmentsU, int segmentsV) {
    return gridMesh(segmentsU, segmentsV, [=](double u, double v) {
        const double a = 2 * kPi * u;
        const double b = kPi * v;
        return add(centre, vec(radii.x * detSin(b) * detCos(a), -radii.y * detCos(b),
                               radii.z * detSin(b) * detSin(a)));
    });
}

// A tube of `radius` around a closed or open curve, with a frame given by the caller.
struct CurvePoint {
    Vec3 position;
    Vec3 normal;  // across the tube; the binormal is tangent x normal
    Vec3 binormal;
};

Mesh tubeMesh(const std::function<CurvePoint(double t)>& curve, double radiusA, double radiusB,
              int segmentsAlong, int segmentsAround, double repeatAlong) {
    return gridMesh(
        segmentsAlong, segmentsAround,
        [=](double u, double v) {
            const CurvePoint c = curve(u);
            const double b = 2 * kPi * v;
            return add(c.position, add(scale(c.normal, radiusA * detCos(b)),
                                       scale(c.binormal, radiusB * detSin(b))));
        },
        repeatAlong, 1);
}

// A curve's frame from a chosen "outward" direction, made square to the tangent.
CurvePoint frameFrom(const std::function<Vec3(double)>& position, double t, Vec3 outward) {
    const double h = 1e-4;
    const Vec3 tangent = normalize(sub(position(t + h), position(t - h)));
    const Vec3 binormal = normalize(cross(tangent, outward));
    const Vec3 normal = normalize(cross(binormal, tangent));
    return {position(t), normal, binormal};
}

// A round tube wound `turns` times about the y axis at `radius`, from y0 up by `height`.
Mesh helixMesh(double radius, double turns, double phase, double y0, double height, double tube,
               int segmentsAlong, double repeatAlong) {
    const auto position = [=](double t) {
        const double a = phase + 2 * kPi * turns * t;
        return vec(radius * detCos(a), y0 + height * t, radius * detSin(a));
    };
    return tubeMesh(
        [position](double t) {
            const Vec3 p = position(t);
            return frameFrom(position, t, vec(p.x, 0, p.z));
        },
        tube, tube, segmentsAlong, 6, repeatAlong);
}

}  // namespace

// A tunnel-like tower along y, +-100: a fluted spine, rings, helical struts, bulging segments
// and two end knobs.
std::vector<uint8_t> makeTowerFile() {
    MeshFile file;
    file.meshes.push_back(gridMesh(
        24, 64,
        [](double u, double v) {
            const double a = 2 * kPi * u + 1.5 * kPi * v;
            const double r = 12 + 2.5 * detCos(6 * 2 * kPi * u);
            return vec(r * detCos(a), -100 + 200 * v, r * detSin(a));
        },
        2, 8));
    for (int k = 0; k < 12; ++k) {
        const double y = -96 + k * 17.5;
        const double s = detSin(k * 0.7);
        file.meshes.push_back(torusMesh(vec(0, y, 0), 52 + 26 * s * s, 3.5, 48, 8));
    }
    for (int k = 0; k < 8; ++k) {
        file.meshes.push_back(helixMesh(40, 0.25, 2 * kPi * k / 8, -98, 196, 2.5, 96, 6));
    }
    for (int k = 0; k < 6; ++k) {
        const double y0 = -87 + k * 30;
        file.meshes.push_back(gridMesh(
            32, 8,
            [y0](double u, double v) {
                const double a = 2 * kPi * u;
                const double r = 26 + 6 * detSin(kPi * v) + 1.5 * detCos(8 * a);
                return vec(r * detCos(a), y0 + 24 * v, r * detSin(a));
            },
            2, 1));
    }
    file.meshes.push_back(sphereMesh(vec(0, 92, 0), vec(8, 8, 8), 24, 12));
    file.meshes.push_back(sphereMesh(vec(0, -92, 0), vec(8, 8, 8), 24, 12));
    return writeMeshFile(file);
}

// A (2, 3) torus knot and a twisted ring around it, +-20.
std::vector<uint8_t> makeKnotFile() {
    MeshFile file;
    const auto knot = [](double t) {
        const double a = 2 * kPi * t;
        const double r = 11 + 5 * detCos(3 * a);
        return vec(r * detCos(2 * a), 5 * detSin(3 * a), r * detSin(2 * a));
    };
    file.meshes.push_back(tubeMesh(
        [knot](double t) {
            // The knot lies on a torus; that torus's normal is square to the curve.
            const double a = 2 * kPi * t;
            const Vec3 outward =
                vec(detCos(3 * a) * detCos(2 * a), detSin(3 * a), detCos(3 * a) * detSin(2 * a));
            return frameFrom(knot, t, outward);
        },
        3, 3, 200, 10, 8));
    file.meshes.push_back(gridMesh(
        120, 8,
        [](double u, double v) {
            const double a = 2 * kPi * u;
            const double b = 2 * kPi * v;
            const double twist = 3 * a;
            const double across = 2.6 * detCos(b);
            const double up = 0.9 * detSin(b);
            const double radial = across * detCos(twist) - up * detSin(twist);
            const double height = across * detSin(twist) + up * detCos(twist);
            const double r = 17 + radial;
            return vec(r * detCos(a), height, r * detSin(a));
        },
        6, 1));
    return writeMeshFile(file);
}

// A fluted vase with crown, foot, finial, six petals, a helix and a belt, +-20 along y.
std::vector<uint8_t> makeOrnamentFile() {
    MeshFile file;
    file.meshes.push_back(gridMesh(
        48, 40,
        [](double u, double v) {
            const double a = 2 * kPi * u;
            const double y = -14 + 28 * v;
            const double profile = 6 + 3 * detSin(kPi * v * 1.3) + 1.5 * detCos(5 * kPi * v);
            const double r = profile * (1 + 0.08 * detCos(12 * a));
            return vec(r * detCos(a), y, r * detSin(a));
        },
        3, 2));
    file.meshes.push_back(torusMesh(vec(0, 14, 0), 8, 1.6, 48, 8));
    file.meshes.push_back(torusMesh(vec(0, -15, 0), 7.5, 2.2, 48, 8));
    file.meshes.push_back(sphereMesh(vec(0, 17.5, 0), vec(2.5, 2.5, 2.5), 24, 12));
    for (int k = 0; k < 6; ++k) {
        const double a = 2 * kPi * k / 6;
        const double c = detCos(a);
        const double s = detSin(a);
        // An ellipsoid leaning out from the body, long axis tilted 35 degrees off y.
        file.meshes.push_back(gridMesh(24, 12, [=](double u, double v) {
            const double p = 2 * kPi * u;
            const double q = kPi * v;
            const double lx = 2 * detSin(q) * detCos(p);
            const double ly = -6 * detCos(q);
            const double lz = 3.5 * detSin(q) * detSin(p);
            const double tilt = 35.0 * kPi / 180;
            const double out = 12.5 + lx * detCos(tilt) + ly * detSin(tilt);
            const double y = 1 - lx * detSin(tilt) + ly * detCos(tilt);
            return vec(out * c - lz * s, y, out * s + lz * c);
        }));
    }
    file.meshes.push_back(helixMesh(10.5, 3, 0, -12, 24, 0.8, 180, 12));
    file.meshes.push_back(torusMesh(vec(0, -4, 0), 10.5, 0.9, 48, 6));
    return writeMeshFile(file);
}

// A head looking along -z with its crown at -y, +-10, and two eyes. Texture coordinates are a
// projection from the front, so a face picture lands on the face: u runs with x, v from the crown.
std::vector<uint8_t> makeHeadFile() {
    constexpr double kHalfWidth = 10;
    constexpr double kHalfHeight = 10;
    const auto frontMap = [](Mesh& mesh) {
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            const Vec3 p = mesh.positions[i];
            mesh.texCoords[i] = {static_cast<float>(0.5 + p.x / (2 * kHalfWidth)),
                                 static_cast<float>(0.5 + p.y / (2 * kHalfHeight))};
        }
    };
    const auto bump = [](double x, double y, double cx, double cy, double sx, double sy) {
        const double dx = (x - cx) / sx;
        const double dy = (y - cy) / sy;
        return detExp(-(dx * dx + dy * dy));
    };
    MeshFile file;
    Mesh head = gridMesh(64, 48, [bump](double u, double v) {
        const double a = 2 * kPi * u - kPi / 2;  // u = 0 faces the viewer
        const double b = kPi * v;
        double x = detSin(b) * detCos(a);
        const double up = detCos(b);  // 1 at the crown
        double front = -detSin(b) * detSin(a);
        const double facing = front > 0 ? front : 0;
        double r = 1.0;
        r += 0.22 * facing * bump(x, up, 0, -0.05, 0.1, 0.22);      // nose
        r -= 0.09 * facing * bump(x, up, -0.33, 0.18, 0.14, 0.09);  // eye sockets
        r -= 0.09 * facing * bump(x, up, 0.33, 0.18, 0.14, 0.09);
        r += 0.05 * facing * bump(x, up, 0, 0.3, 0.5, 0.05);     // brow
        r -= 0.05 * facing * bump(x, up, 0, -0.42, 0.25, 0.04);  // mouth
        r += 0.06 * facing * bump(x, up, 0, -0.72, 0.2, 0.12);   // chin
        const double jaw = up < -0.2 ? 1 - 0.35 * (-0.2 - up) : 1.0;
        x *= jaw;
        front *= jaw;
        return vec(7.2 * r * x, -9.5 * r * up, -8 * r * front);
    });
    frontMap(head);
    file.meshes.push_back(head);
    for (double side : {-1.0, 1.0}) {
        Mesh eye = sphereMesh(vec(side * 2.35, -1.7, -6.3), vec(1.25, 1.25, 1.25), 16, 10);
        frontMap(eye);
        file.meshes.push_back(eye);
    }
    return writeMeshFile(file);
}
