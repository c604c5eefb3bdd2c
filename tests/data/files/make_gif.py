#!/usr/bin/env python3
"""Writes an animated GIF with Pillow and a text file of the frame data it was made from.

make_gif.py OUT.gif OUT.txt

Each frame is encoded by Pillow (its image descriptor, local palette, graphic control and
LZW data, interlaced or not); this script only joins them after the screen header.
The text file holds, per line:
  canvas W H BACKGROUND
  global R G B R G B ...
  frame LEFT TOP W H DELAYFIELD DISPOSAL TRANSPARENT(-1 none) INTERLACED HASGCE
  palette R G B ...   (or "palette" alone: the global one)
  indices I I I ...   (row after row, in display order)
"""
import io
import random
import struct
import sys

from PIL import Image, ImageFile, GifImagePlugin

rng = random.Random(38)

W, H, BG = 40, 30, 1
GLOBAL = [0, 0, 0, 200, 30, 30, 30, 200, 30, 30, 30, 200]  # 4 colours

# left, top, w, h, duration ms (None: no field), disposal, transparency, interlace, local palette size
FRAMES = [
    (0, 0, 40, 30, 50, 1, None, False, 0),
    (5, 4, 20, 18, 10, 2, 3, True, 8),
    (10, 10, 16, 16, None, 3, 0, True, 0),
    (0, 0, 17, 9, 70, 0, None, False, 2),
    (30, 20, 12, 16, 1000, 0, 2, True, 0),  # reaches past the canvas
]


def frame_bytes(im, offset, interlace, params):
    fp = io.BytesIO()
    im.encoderinfo = params
    GifImagePlugin._write_local_header(fp, im, offset, 64 if interlace else 0)
    im.encoderconfig = (8, interlace)
    ImageFile._save(im, fp, [("gif", (0, 0) + im.size, 0, GifImagePlugin.RAWMODE[im.mode])])
    fp.write(b"\0")
    del im.encoderinfo
    return fp.getvalue()


def main(gif_path, txt_path):
    out = [b"GIF89a", struct.pack("<HHBBB", W, H, 0x80 | 0x01, BG, 0), bytes(GLOBAL)]
    lines = ["canvas %d %d %d" % (W, H, BG), "global " + " ".join(map(str, GLOBAL))]
    for left, top, w, h, dur, disposal, transp, interlace, local in FRAMES:
        colours = local if local else 4
        palette = [rng.randrange(256) for _ in range(3 * colours)] if local else GLOBAL
        indices = [rng.randrange(colours) for _ in range(w * h)]
        im = Image.new("P", (w, h))
        im.putdata(indices)
        im.putpalette(palette + [0] * (768 - len(palette)))
        params = {"optimize": False, "disposal": disposal}
        if dur is not None:
            params["duration"] = dur
        if transp is not None:
            params["transparency"] = transp
        if local:
            params["include_color_table"] = True
        out.append(frame_bytes(im, (left, top), interlace, params))
        field = int(dur / 10) if dur is not None else 0
        has_gce = transp is not None or field != 0 or disposal != 0
        lines.append("frame %d %d %d %d %d %d %d %d %d" % (left, top, w, h, field, disposal,
                                                         -1 if transp is None else transp,
                                                         1 if interlace else 0, 1 if has_gce else 0))
        lines.append("palette " + (" ".join(map(str, palette)) if local else ""))
        lines.append("indices " + " ".join(map(str, indices)))
    out.append(b";")
    with open(gif_path, "wb") as f:
        f.write(b"".join(out))
    with open(txt_path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
