// The drawing buffer's pixel ratio. SDL sizes the canvas at the window's CSS size times this
// ratio, and asks again whenever the page is resized. A phone's screen may have three device
// pixels to a CSS pixel or more; the game is drawn at most at the page's `maxPixelRatio` (set by
// the page, which lowers it while frames come too slowly), and the browser scales the canvas up
// to the screen. Every label keeps its size in CSS pixels, whatever the ratio.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    var device = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var cap = Module['maxPixelRatio'];
    return typeof cap == 'number' && cap >= 1 ? Math.min(device, cap) : device;
  },
});
