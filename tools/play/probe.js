// What lancador-play adds to the stage page, before the page's own scripts run: every file the
// player asks for that does not come (missing, refused by the launcher's file server, or at an
// address outside it) is noted on the console, where the program reads it, and the player's
// picture can be taken as a PNG. Each player that comes into the page is noted on the console
// too, numbered from 1, before anything it says: the page plays one movie after another, and the
// program tells one movie's messages from the previous one's by these notes.
"use strict";

(function () {
    // The players that came into the page so far: the last is the one playing.
    let players = 0;
    const nativeAppendChild = Node.prototype.appendChild;
    Node.prototype.appendChild = function (child) {
        if (child && child.nodeName === "RUFFLE-PLAYER") {
            players += 1;
            console.info("lancador-play:player " + players);
        }
        return nativeAppendChild.call(this, child);
    };

    // A file that does not come is noted with the player that asked for it, which may be gone by
    // the time the answer comes.
    const nativeFetch = window.fetch.bind(window);
    window.fetch = (input, init) => {
        const url = typeof input === "string" ? input : input && input.url ? input.url : String(input);
        const asker = players;
        const note = (kind) => console.info("lancador-play:load " + asker + " " + kind + " " + url);
        return nativeFetch(input, init).then(
            (response) => {
                if (!response.ok) {
                    note(response.status);
                }
                return response;
            },
            (error) => {
                note("blocked");
                throw error;
            },
        );
    };

    // The picture the page's one player drew last, as a data URL; empty while it has none.
    window.lancadorPicture = () => {
        const player = document.querySelector("ruffle-player");
        const canvas = player && player.shadowRoot ? player.shadowRoot.querySelector("canvas") : null;
        return canvas && canvas.width > 0 && canvas.height > 0 ? canvas.toDataURL("image/png") : "";
    };
})();
