// What lancador-play adds to the stage page, before the page's own scripts run: every file the
// player asks for that does not come (missing, refused by the launcher's file server, or at an
// address outside it) and every web page it asks to open is noted on the console, where the
// program reads it, and the player's picture can be taken as a PNG. Each player that comes into
// the page is noted on the console too, numbered from 1, before anything it says: the page plays
// one movie after another, and the program tells one movie's messages from the previous one's by
// these notes. The program moves the pointer over the movie to find what a click would press, and
// clicks there, as a child would.
"use strict";

(function () {
    // The players that came into the page so far: the last is the one playing.
    let players = 0;
    // The program's click the movie is answering (0 before the first): each note names it.
    let click = 0;
    const nativeAppendChild = Node.prototype.appendChild;
    Node.prototype.appendChild = function (child) {
        if (child && child.nodeName === "RUFFLE-PLAYER") {
            players += 1;
            click = 0;
            console.info("lancador-play:player " + players);
        }
        return nativeAppendChild.call(this, child);
    };

    // "<player> <click> <kind> <address>"
    function note(asker, clicked, kind, url) {
        console.info("lancador-play:load " + asker + " " + clicked + " " + kind + " " + url);
    }

    // A file that does not come is noted with the player and the click that asked for it, which
    // may be gone by the time the answer comes.
    const nativeFetch = window.fetch.bind(window);
    window.fetch = (input, init) => {
        const url = typeof input === "string" ? input : input && input.url ? input.url : String(input);
        const asker = players;
        const clicked = click;
        return nativeFetch(input, init).then(
            (response) => {
                if (!response.ok) {
                    note(asker, clicked, response.status, url);
                }
                return response;
            },
            (error) => {
                note(asker, clicked, "blocked", url);
                throw error;
            },
        );
    };

    // The player asks before it opens a web page (getURL to a window); the launcher's players
    // never open one. The probe's player asks here, and hears no.
    const asksToOpen = /wants to open the website (\S+)/;
    window.confirm = (message) => {
        const asked = asksToOpen.exec(String(message));
        if (asked) {
            note(players, click, "blocked", asked[1]);
        }
        return false;
    };

    function playerParts() {
        const player = document.querySelector("ruffle-player");
        const root = player ? player.shadowRoot : null;
        const canvas = root ? root.querySelector("canvas") : null;
        const metadata = player && player.ruffle ? player.ruffle().metadata : null;
        if (!canvas || !metadata || !(metadata.width > 0) || !(metadata.height > 0)) {
            return null;
        }
        // The player shows the whole stage, as large as fits and centred.
        const box = canvas.getBoundingClientRect();
        const scale = Math.min(box.width / metadata.width, box.height / metadata.height);
        return {
            canvas,
            container: root.querySelector("#container"),
            width: metadata.width,
            height: metadata.height,
            left: box.left + (box.width - metadata.width * scale) / 2,
            top: box.top + (box.height - metadata.height * scale) / 2,
            scale,
        };
    }

    function send(parts, type, x, y, buttons) {
        parts.canvas.dispatchEvent(
            new PointerEvent(type, {
                bubbles: type !== "pointerleave" && type !== "pointerenter",
                composed: true,
                cancelable: true,
                clientX: parts.left + x * parts.scale,
                clientY: parts.top + y * parts.scale,
                pointerId: 1,
                pointerType: "mouse",
                isPrimary: true,
                button: type === "pointerdown" || type === "pointerup" ? 0 : -1,
                buttons,
            }),
        );
    }

    // The player shows the hand over whatever a click would press: a button, a clip with a press
    // or release handler, a clip in button mode.
    function handAt(parts, x, y) {
        send(parts, "pointermove", x, y, 0);
        const cursor = parts.canvas.style.cursor || (parts.container ? parts.container.style.cursor : "");
        return cursor === "pointer";
    }

    // The pointer comes into the movie, and leaves it, as between a child's clicks: the player
    // takes the pointer for outside its stage from the time it leaves until it enters again, and
    // the buttons show their idle look meanwhile.
    function enter(parts, x, y) {
        send(parts, "pointerenter", x, y, 0);
    }

    function leave(parts) {
        send(parts, "pointerleave", -1, -1, 0);
    }

    // Moves the pointer over the stage on a grid of at most `stepX` by `stepY` stage pixels and
    // gathers the points where the hand shows into targets: neighbouring points make one. Each
    // target's point to click is its hand point nearest its centre, in stage pixels; the targets
    // come in reading order (top to bottom, then left to right).
    window.lancadorTargets = (stepX, stepY) => {
        const parts = playerParts();
        if (!parts) {
            return [];
        }
        // Steps no longer than asked, whatever the stage's size.
        const columns = Math.max(1, Math.ceil(parts.width / stepX));
        const rows = Math.max(1, Math.ceil(parts.height / stepY));
        const pointOf = (column, row) => [(column + 0.5) * (parts.width / columns), (row + 0.5) * (parts.height / rows)];
        const hand = new Uint8Array(columns * rows);
        enter(parts, ...pointOf(0, 0));
        for (let row = 0; row < rows; ++row) {
            for (let column = 0; column < columns; ++column) {
                const [x, y] = pointOf(column, row);
                hand[row * columns + column] = handAt(parts, x, y) ? 1 : 0;
            }
        }
        leave(parts);

        const targets = [];
        const seen = new Uint8Array(columns * rows);
        for (let start = 0; start < hand.length; ++start) {
            if (!hand[start] || seen[start]) {
                continue;
            }
            const cells = [];
            const waiting = [start];
            seen[start] = 1;
            while (waiting.length > 0) {
                const cell = waiting.pop();
                cells.push(cell);
                const row = Math.floor(cell / columns);
                const column = cell % columns;
                for (let dy = -1; dy <= 1; ++dy) {
                    for (let dx = -1; dx <= 1; ++dx) {
                        const r = row + dy;
                        const c = column + dx;
                        const next = r * columns + c;
                        if (r >= 0 && r < rows && c >= 0 && c < columns && hand[next] && !seen[next]) {
                            seen[next] = 1;
                            waiting.push(next);
                        }
                    }
                }
            }
            let sumX = 0;
            let sumY = 0;
            let top = rows;
            let left = columns;
            for (const cell of cells) {
                const row = Math.floor(cell / columns);
                const column = cell % columns;
                sumX += column;
                sumY += row;
                top = Math.min(top, row);
                left = Math.min(left, column);
            }
            const centreX = sumX / cells.length;
            const centreY = sumY / cells.length;
            let best = cells[0];
            let bestDistance = Infinity;
            for (const cell of cells) {
                const distance = (cell % columns - centreX) ** 2 + (Math.floor(cell / columns) - centreY) ** 2;
                if (distance < bestDistance) {
                    best = cell;
                    bestDistance = distance;
                }
            }
            const [x, y] = pointOf(best % columns, Math.floor(best / columns));
            targets.push({ x, y, top, left });
        }
        targets.sort((a, b) => a.top - b.top || a.left - b.left);
        return targets.map((t) => [t.x, t.y]);
    };

    // Clicks at (x, y) in stage pixels as click `number`, if the hand still shows there (the
    // movie may have taken the target away since): "clicked", or "gone".
    window.lancadorClick = (x, y, number) => {
        const parts = playerParts();
        if (!parts) {
            return "gone";
        }
        enter(parts, x, y);
        if (!handAt(parts, x, y)) {
            leave(parts);
            return "gone";
        }
        click = number;
        send(parts, "pointerdown", x, y, 1);
        send(parts, "pointerup", x, y, 0);
        leave(parts);
        return "clicked";
    };

    // The picture the page's one player drew last, as a data URL; empty while it has none.
    window.lancadorPicture = () => {
        const player = document.querySelector("ruffle-player");
        const canvas = player && player.shadowRoot ? player.shadowRoot.querySelector("canvas") : null;
        return canvas && canvas.width > 0 && canvas.height > 0 ? canvas.toDataURL("image/png") : "";
    };
})();
