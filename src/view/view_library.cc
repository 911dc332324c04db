// Anchors the previewer's library, which holds every other file of this folder.
