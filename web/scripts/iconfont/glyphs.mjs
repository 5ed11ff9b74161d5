// The icon font's glyphs by name and code point, drawn with the shapes on a 24-unit grid.
import {
  arcStroke,
  crescent,
  disc,
  line,
  polygon,
  polyline,
  ring,
  roundRect,
  roundRectStroke,
  turnedRect,
} from './shapes.mjs';

const deg = Math.PI / 180;

function gear(width, filled) {
  const teeth = Array.from({ length: 8 }, (_, i) => turnedRect(12, 12, 3.4, 3.6, (i * 45 + 22.5) * deg, 8.2)).flat();
  const body = filled ? [...disc(12, 12, 7.4), ...disc(12, 12, 3, true)] : [...ring(12, 12, 6.6, width), ...ring(12, 12, 2.8, width)];
  return [...teeth, ...body];
}

function person(cx, headY, filled, width = 2) {
  const head = filled ? disc(cx, headY, 3.2) : ring(cx, headY, 3, width);
  const shoulders = filled
    ? polygon([...Array.from({ length: 25 }, (_, i) => [cx + 6 * Math.cos(Math.PI + (i * Math.PI) / 24), headY + 12 + 5.5 * Math.sin(Math.PI + (i * Math.PI) / 24)])])
    : arcStroke(cx, headY + 12, 5.5, 200 * deg, 340 * deg, width);
  return [...head, ...shoulders];
}

function monitor(filled, width = 2) {
  const screen = filled ? roundRect(3, 4, 18, 12.5, 2) : roundRectStroke(3, 4, 18, 12.5, 2, width);
  return [...screen, ...line(12, 16.5, 12, 20, width), ...line(8, 20, 16, 20, width)];
}

function laptop(filled, width = 2) {
  const screen = filled ? roundRect(4, 5, 16, 11, 1.5) : roundRectStroke(4.5, 5, 15, 10.5, 1.5, width);
  return [...screen, ...line(2.5, 19, 21.5, 19, width)];
}

function puzzle(filled, width = 2) {
  if (filled) return [...roundRect(4, 7, 13, 13, 2), ...disc(10.5, 6, 2.6), ...disc(18, 13.5, 2.6)];
  return [...roundRectStroke(4, 7, 13, 13, 2, width), ...ring(10.5, 5.4, 1.9, width), ...ring(18.6, 13.5, 1.9, width)];
}

function kanban(filled) {
  if (filled) return [...roundRect(3, 4, 5, 16, 1.5), ...roundRect(9.5, 4, 5, 11, 1.5), ...roundRect(16, 4, 5, 14, 1.5)];
  return [...roundRectStroke(3, 3.5, 18, 17, 2), ...line(9, 3.5, 9, 20.5), ...line(15, 3.5, 15, 20.5)];
}

function tray(filled) {
  const rim = polyline([[3, 13], [6.5, 5], [17.5, 5], [21, 13]], 2);
  const box = filled ? roundRect(3, 13, 18, 7, 1.5) : polyline([[3, 13], [3, 19.5], [21, 19.5], [21, 13], [15, 13], [13.5, 15.5], [10.5, 15.5], [9, 13], [3, 13]], 2);
  return [...rim, ...box];
}

function chevron(points) {
  return polyline(points, 2.6);
}

export const glyphs = [
  ['beta', 0xe8ef, () => [...roundRectStroke(2.5, 6.5, 19, 11, 5.5, 2), ...disc(8, 12, 2), ...line(12, 12, 16.5, 12)]],
  ['zhedie', 0xe8ed, () => [...polyline([[7, 4.5], [12, 9.5], [17, 4.5]]), ...polyline([[7, 19.5], [12, 14.5], [17, 19.5]])]],
  ['zhankai', 0xe8ee, () => [...polyline([[7, 9.5], [12, 4.5], [17, 9.5]]), ...polyline([[7, 14.5], [12, 19.5], [17, 14.5]])]],
  ['shezhi', 0xe8ec, () => gear(2, false)],
  ['zhishiku', 0xe8e2, () => [...roundRectStroke(5, 3, 14, 18, 2), ...line(9, 8, 15, 8), ...line(9, 12, 15, 12), ...line(9, 16, 12.5, 16)]],
  ['globe', 0xe8e3, () => [...ring(12, 12, 9, 2), ...line(3.5, 12, 20.5, 12), ...arcStroke(21, 12, 10.5, 150 * deg, 210 * deg), ...arcStroke(3, 12, 10.5, -30 * deg, 30 * deg)]],
  ['package', 0xe8e4, () => [...polyline([[12, 2.5], [20.5, 7], [20.5, 17], [12, 21.5], [3.5, 17], [3.5, 7]], 2, true), ...polyline([[3.5, 7], [12, 11.5], [20.5, 7]]), ...line(12, 11.5, 12, 21.5)]],
  ['download', 0xe8e5, () => [...line(12, 3.5, 12, 15), ...polyline([[7, 10], [12, 15], [17, 10]]), ...line(4.5, 20, 19.5, 20)]],
  ['clock', 0xe8e6, () => [...ring(12, 12, 9, 2), ...polyline([[12, 7], [12, 12], [15.5, 14]])]],
  ['lishi', 0xe8e7, () => [...arcStroke(12, 12, 8.5, -150 * deg, 150 * deg), ...polyline([[2.8, 5.8], [4.6, 7.8], [7, 6.4]]), ...polyline([[12, 7.5], [12, 12], [15, 14]])]],
  ['jinengxiangqing', 0xe8e8, () => [...polyline([[5, 3], [14, 3], [19, 8], [19, 21], [5, 21]], 2, true), ...line(9, 12, 15, 12), ...line(9, 16, 15, 16), ...polyline([[14, 3], [14, 8], [19, 8]])]],
  ['shangchuan', 0xe8df, () => [...line(12, 16, 12, 4.5), ...polyline([[7, 9.5], [12, 4.5], [17, 9.5]]), ...line(4.5, 20, 19.5, 20)]],
  ['wenjianjia', 0xe8e0, () => polyline([[3, 5.5], [9, 5.5], [11, 8], [21, 8], [21, 19], [3, 19]], 2, true)],
  ['wenjian', 0xe8e1, () => [...polyline([[5, 3], [14, 3], [19, 8], [19, 21], [5, 21]], 2, true), ...polyline([[14, 3], [14, 8], [19, 8]])]],
  ['check-bold', 0xe8de, () => polyline([[5, 12.5], [10, 17.5], [19, 7]], 2.6)],
  ['chevron-down-bold', 0xe8da, () => chevron([[6, 9], [12, 15], [18, 9]])],
  ['chevron-up-bold', 0xe8db, () => chevron([[6, 15], [12, 9], [18, 15]])],
  ['chevron-left-bold', 0xe8dc, () => chevron([[15, 6], [9, 12], [15, 18]])],
  ['chevron-right-bold', 0xe8dd, () => chevron([[9, 6], [15, 12], [9, 18]])],
  ['kongzhuangtai-light', 0xe8d7, () => tray(false)],
  ['kongzhuangtai-dark', 0xe8d8, () => tray(true)],
  ['tuanduiguanli', 0xe8d9, () => [...person(9, 7, false), ...ring(17.5, 8.5, 2.2, 1.8), ...arcStroke(17.5, 18.5, 4, 230 * deg, 340 * deg, 1.8)]],
  ['x-bold', 0xe8d6, () => [...line(6, 6, 18, 18, 2.6), ...line(18, 6, 6, 18, 2.6)]],
  ['shengji', 0xe8d5, () => [...ring(12, 12, 9, 2), ...line(12, 16.5, 12, 7.5), ...polyline([[8, 11], [12, 7], [16, 11]])]],
  ['trash-bold', 0xe8d4, () => [...line(4, 6, 20, 6, 2.4), ...polyline([[9, 6], [9, 3.5], [15, 3.5], [15, 6]], 2.4), ...polyline([[6, 6], [7, 20], [17, 20], [18, 6]], 2.4), ...line(10, 10, 10, 16, 2.4), ...line(14, 10, 14, 16, 2.4)]],
  ['esc-bold', 0xe8d0, () => [...roundRectStroke(2.5, 5.5, 19, 13, 3, 2.4), ...polyline([[11, 9], [8, 12], [11, 15]], 2.4), ...line(8, 12, 16, 12, 2.4)]],
  ['sun-bold', 0xe8d1, () => [...disc(12, 12, 4.6), ...Array.from({ length: 8 }, (_, i) => { const a = i * 45 * deg; return line(12 + 7.4 * Math.cos(a), 12 + 7.4 * Math.sin(a), 12 + 9.8 * Math.cos(a), 12 + 9.8 * Math.sin(a), 2.4); }).flat()]],
  ['xitong-bold', 0xe8d2, () => [...monitor(false, 2.4), ...line(7, 10, 17, 10, 2.4)]],
  ['moon-bold', 0xe8d3, () => crescent([12, 12], 9, [16.5, 7.5], 7)],
  ['refresh-bold', 0xe8cf, () => [...arcStroke(12, 12, 7.5, -60 * deg, 250 * deg, 2.4), ...polyline([[15.2, 3.4], [15.8, 5.6], [13.4, 6.6]], 2.4)]],
  ['shebei-bold1', 0xe8cd, () => laptop(false, 2.4)],
  ['shebei-fill1', 0xe8ce, () => laptop(true, 2.4)],
  ['kanban', 0xe8cb, () => kanban(false)],
  ['kanban-fill', 0xe8cc, () => kanban(true)],
  ['shezhi-fill', 0xe8c6, () => gear(2, true)],
  ['tuandui-fill', 0xe8c7, () => [...person(9, 7, true), ...disc(17.5, 8.5, 2.6), ...polygon(Array.from({ length: 25 }, (_, i) => [17.5 + 4.5 * Math.cos(Math.PI + (i * Math.PI) / 24), 19 + 4.5 * Math.sin(Math.PI + (i * Math.PI) / 24)]))]],
  ['shebei-fill', 0xe8c8, () => monitor(true, 2.4)],
  ['pintufill', 0xe8c9, () => puzzle(true)],
  ['shebei-bold', 0xe8ca, () => monitor(false, 2.4)],
  ['shezhi-bold', 0xe8c1, () => gear(2.4, false)],
  ['tuandui-bold', 0xe8c2, () => [...person(9, 7, false, 2.4), ...ring(17.5, 8.5, 2.2, 2.2), ...arcStroke(17.5, 18.5, 4, 230 * deg, 340 * deg, 2.2)]],
  ['pintu-bold', 0xe8c3, () => puzzle(false, 2.4)],
  ['add-blod', 0xe8c4, () => [...line(12, 5, 12, 19, 2.6), ...line(5, 12, 19, 12, 2.6)]],
  ['more-horizontal-bold', 0xe8c5, () => [...disc(5.5, 12, 2), ...disc(12, 12, 2), ...disc(18.5, 12, 2)]],
];
