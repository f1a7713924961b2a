#pragma once

class Node;

class GameobjectTools {
public:
    // Sets every group opacity on the node and its active descendants to
    // startval, then fades each to endval over `time` seconds.
    static void FadeCanvasGroupInChildren(Node* node, float startval, float endval, float time);
};
