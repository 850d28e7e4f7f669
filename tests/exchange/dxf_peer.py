"""An independent DXF implementation on the other side of the track export.

    dxf_peer.py read FILE    one line per LINE entity of the modelspace:
                             "layer colour x1 y1 z1 x2 y2 z2"
    dxf_peer.py write FILE   a drawing of lines another CAD program made
"""
import sys

import ezdxf


def read(path):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace():
        if e.dxftype() != "LINE":
            print("OTHER", e.dxftype())
            continue
        s, t = e.dxf.start, e.dxf.end
        print(e.dxf.layer, e.dxf.color, "%.3f %.3f %.3f %.3f %.3f %.3f" % (s.x, s.y, s.z, t.x, t.y, t.z))


def write(path):
    doc = ezdxf.new("R2000")
    # "Kouka" differs from a construction layer only in letter case: the
    # entity carries it although the layer table knows it as "kouka".

    for name in ("secchi", "kouka", "horiwari", "tunnel"):
        doc.layers.add(name)
    msp = doc.modelspace()
    msp.add_line((1000, 2000, 80), (3000, 2000, 80), dxfattribs={"layer": "secchi", "color": 12})
    msp.add_line((3000, 2000, 80), (3000, 4000, 120), dxfattribs={"layer": "kouka", "color": 40})
    msp.add_line((3000, 4000, 120), (5000, 4000, 120), dxfattribs={"layer": "Kouka"})
    msp.add_line((1000.4, 5000, 80), (2999.6, 5000, 80), dxfattribs={"layer": "tunnel", "color": 7})
    # A polyline and a circle are no track pieces.
    msp.add_lwpolyline([(0, 0), (100, 100), (200, 0)], dxfattribs={"layer": "secchi"})
    msp.add_circle((500, 500), 50)
    doc.saveas(path)


if __name__ == "__main__":
    {"read": read, "write": write}[sys.argv[1]](sys.argv[2])
