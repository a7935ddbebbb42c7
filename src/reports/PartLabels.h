#pragma once

class TdmTamblorMain;

// Builds "SheetMusicDetailLabelsResult", one row per physical copy of the parts
// of title `referenceNum`: first one row per part row that has a part name and a
// section ordering (its CopyNum holds its number of copies), in publisher and
// section order; then, part by part, the copies 1 to N-1 that those rows stand
// for. The first statement is saved as "smdLabelsParts.sql".
void BuildPartLabelsResult(TdmTamblorMain& dm, int referenceNum);
