#!/usr/bin/env python3
"""Shares of a callgrind profile by category (Bullet's solver, broadphase, narrowphase, our joint
rows, our sync, rendering, fighter logic, engine core, ...), from each function's own instruction count.

    valgrind --tool=callgrind --callgrind-out-file=fighters.cg --toggle-collect='engine::Scene::Tick*' \\
        build/bench/fighter/bench_fighter --benchmark_filter='Running/50$' --benchmark_min_time=0.3
    python3 bench/tools/profile_categories.py fighters.cg

Prints a Markdown table and the total; a function goes to the first category whose pattern its
name (with its file and library, without its argument list) matches, so that a solver function
taking `btPersistentManifold**` is not counted as narrowphase.
"""
import re
import subprocess
import sys

CATEGORIES = [
    ("Bullet, unnamed internals", r"\?\?\?:0x.*libBullet"),
    ("engine core", r"dyncast|strcmp|dynamic_cast"),
    ("allocation", r"malloc|_int_free|free\b|operator new|operator delete|cfree"),
    ("libm (angles)", r"libm\.so"),
    ("our joint rows", r"ConfigurableJoint|JointConstraint|SplitTwistSwing|SameBehaviour"),
    ("our sync", r"PhysicsWorld::Impl::(PrepareBodies|WriteBack|Notify|Sync|SyncJoints|Step|Wake)|Rigidbody::|"
                 r"Collider::|FrameFromTransform|ColliderWorldFrame|BodyVelocity|DeliverTo|Listens|CanTakePart|"
                 r"CombineMaterials|ColliderOf|RecordOf|BodyOf|KeyOf|BrawloraDynamicsWorld"),
    ("broadphase", r"Dbvt|OverlappingPairCache|needBroadphaseCollision|PairFilter|CollidersMayTouch|IsIgnored|"
                   r"updateSingleAabb|getAabb|updateAabbs|calculateOverlappingPairs|Broadphase|SerialPairHash|_Hashtable"),
    ("narrowphase", r"Gjk|Convex|Manifold|Compound|needsCollision|NearCallback|dispatchAllCollisionPairs|Capsule|"
                    r"Algorithm|Penetration|Simplex|SupportVertex|ContactPoint|btBoxShape|btSphere|"
                    r"getContactBreakingThreshold|processCollision|OverlapSphere|contactTest|btPolyhedral|btTriangle|"
                    r"getClosestPoints|btVoronoi|refreshContactPoints|addContactPoint|btCollisionDispatcher"),
    ("Bullet solver, integration, islands", r"libBullet|bt[A-Z]|quatRotate|shortestArcQuat"),
    ("rendering (gather, draw, 2D)", r"engine/render/|engine::(Null|GL)?Renderer::|engine::Draw2D::"),
    ("fighter logic", r"game::|content::"),
    ("engine core", r"engine::"),
]


QUALIFIERS = (" const", " volatile", " &&", " &")


def without_arguments(function):
    """The function's name: the last balanced (...) and the qualifiers after it removed."""
    name = function.rstrip()
    stripped = True
    while stripped:
        stripped = False
        for q in QUALIFIERS:
            if name.endswith(q):
                name, stripped = name[: -len(q)].rstrip(), True
    if not name.endswith(")"):
        return name
    depth = 0
    for i in range(len(name) - 1, -1, -1):
        depth += {")": 1, "(": -1}.get(name[i], 0)
        if depth == 0:
            return name[:i]
    return name


def entry_name(entry):
    """`file:function(arguments) [library]` as `file:function [library]`."""
    m = re.match(r"(.*?)\s+\[([^\]]*)\]$", entry)
    body, library = (m.group(1), m.group(2)) if m else (entry, "")
    file, _, function = body.partition(":")
    return f"{file}:{without_arguments(function)} [{library}]"


def category(function):
    name = entry_name(function)
    for category_name, pattern in CATEGORIES:
        if re.search(pattern, name):
            return category_name
    return "libc, other"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: profile_categories.py CALLGRIND_OUT")
    listing = subprocess.run(["callgrind_annotate", "--auto=no", "--threshold=100", sys.argv[1]],
                             capture_output=True, text=True, check=True).stdout
    shares, total = {}, 0
    for line in listing.splitlines():
        m = re.match(r"\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)", line)
        if not m or "PROGRAM TOTALS" in line:
            continue
        ir = int(m.group(1).replace(",", ""))
        name = category(m.group(2))
        shares[name] = shares.get(name, 0) + ir
        total += ir
    print("| category | share |\n|---|---|")
    for name, ir in sorted(shares.items(), key=lambda kv: -kv[1]):
        print(f"| {name} | {100 * ir / total:.1f} % |")
    print(f"total: {total:,} instructions")


if __name__ == "__main__":
    main()
