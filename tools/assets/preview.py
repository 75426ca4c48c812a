#!/usr/bin/python3
"""Pictures for looking at the art while changing it.

    /usr/bin/python3 tools/assets/preview.py [OUTDIR]

reads the PNGs under resources/ and writes to OUTDIR (default
/tmp/asset-preview):
- sheet.png: every picture at the size the game draws it, then doubled,
  on black;
- battle.png, fight.png, gameover.png: the game's screens put together
  from the pictures at the places and sizes the game draws them, with
  stand-in texts in Unifont.
Nothing here is part of the game's files.
"""

import os
import sys

sys.dont_write_bytecode = True

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "resources")
UNIFONT = "/usr/share/fonts/opentype/unifont/unifont.otf"
BUTTONS = ["fightbt", "actbt", "itembt", "mercybt"]
# pictures the game draws stretched, by how much
STRETCHED = {"GermanyR1.png": 2, "spr_target_0.png": 2}


def pic(rel):
    return Image.open(os.path.join(RES, rel)).convert("RGBA")


def red(rel):
    """As the game loads the heart and "miss": opaque white becomes red."""
    im = pic(rel)
    im.putdata([(255, 0, 0, 255) if p == (255, 255, 255, 255) else p for p in im.getdata()])
    return im


def sheet():
    files = []
    for root, _, names in os.walk(RES):
        files += [os.path.join(root, n) for n in names if n.endswith(".png")]
    files.sort()
    ims = []
    for f in files:
        im = Image.open(f).convert("RGBA")
        grow = 2 * STRETCHED.get(os.path.basename(f), 1)
        ims.append(im.resize((im.width * grow, im.height * grow), Image.NEAREST))
    pad, width = 16, 1400
    x = y = pad
    row_h = 0
    places = []
    for im in ims:
        w, h = im.width, im.height
        if x + w > width - pad:
            x, y = pad, y + row_h + pad
            row_h = 0
        places.append((x, y))
        x += w + pad
        row_h = max(row_h, h)
    out = Image.new("RGBA", (width, y + row_h + pad), (0, 0, 0, 255))
    for im, (px, py) in zip(ims, places):
        out.alpha_composite(im, (px, py))
    return out


def screen(kind):
    s = Image.new("RGBA", (800, 600), (0, 0, 0, 255))
    d = ImageDraw.Draw(s)
    f24, f30 = ImageFont.truetype(UNIFONT, 24), ImageFont.truetype(UNIFONT, 30)
    if kind == "gameover":
        d.text((155, 325), "*", font=f30, fill="white")
        d.text((187, 325), "GAME OVER TEXT", font=f30, fill="white")
        s.alpha_composite(pic("Sprites/UI/spr_gameoverbg_0.png"), (100, 100))
        return s
    s.alpha_composite(pic("Sprites/Germany/GermanyR1.png").resize((150, 150), Image.NEAREST), (325, 70))
    x, y, w, h = 141, 316, 516, 128
    d.rectangle((x - 5, y - 5, x + w + 4, y + h + 4), fill="white")
    d.rectangle((x, y, x + w - 1, y + h - 1), fill="black")
    d.text((137, 458), "CHARA   LV  19", font=f24, fill="white")
    hp = pic("Sprites/UI/spr_hpname_0.png")
    s.alpha_composite(hp, (325, 470))
    d.rectangle((345, 464, 444, 483), fill=(255, 255, 0))
    kr = pic("Sprites/UI/kr.png")
    kx = 325 + hp.width + 10 + 120
    s.alpha_composite(kr, (kx, 470))
    d.text((kx + kr.width + 20, 460), "92 / 92", font=f24, fill="white")
    if kind == "fight":
        s.alpha_composite(pic("Sprites/UI/Battle/spr_target_0.png").resize((498, 110), Image.NEAREST), (149, 324))
        s.alpha_composite(pic("Sprites/UI/Battle/spr_targetchoice_0.png"), (300, 316))
        s.alpha_composite(pic("Sprites/UI/Battle/spr_slice_o_3.png"), (389, 108))
        s.alpha_composite(red("Sprites/miss.png"), (335, 80))
    else:
        d.text((155, 325), "*", font=f30, fill="white")
        s.alpha_composite(red("Sprites/qz-heart.png"), (147, 512))
    for i, b in enumerate(BUTTONS):
        s.alpha_composite(pic("Sprites/UI/Buttons/%s_%d.png" % (b, 1 if i == 0 else 0)), (137 + 140 * i, 500))
    return s


def main(argv):
    out = argv[1] if len(argv) > 1 else "/tmp/asset-preview"
    os.makedirs(out, exist_ok=True)
    sheet().save(os.path.join(out, "sheet.png"))
    for kind in ("battle", "fight", "gameover"):
        screen(kind).save(os.path.join(out, kind + ".png"))
    print("preview: wrote", out)


if __name__ == "__main__":
    main(sys.argv)
