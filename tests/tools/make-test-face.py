#!/usr/bin/python3
"""Writes a face named "Shaded Test Sans" that has the unaccented letters of
the program's words and not their accented ones (a subset of DejaVu Sans),
as a face a user may choose that lacks some of the words' letters.

Usage: make-test-face.py DEJAVU_SANS_TTF OUTPUT_TTF
"""
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

source, output = sys.argv[1], sys.argv[2]
options = subset.Options()
options.name_IDs = ["*"]
options.notdef_outline = True
options.layout_features = []
options.drop_tables += ["FFTM"]
font = TTFont(source)
subsetter = subset.Subsetter(options)
subsetter.populate(text="Ukzastnovhpm ")
subsetter.subset(font)
for record in font["name"].names:
    if record.nameID in (1, 4, 16):
        record.string = "Shaded Test Sans"
    elif record.nameID == 6:
        record.string = "ShadedTestSans"
font.save(output)
