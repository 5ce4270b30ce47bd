groove
Length:
16
Time:
4



Channel:1
Channel:2
Channel:3
Channel:4
Channel:5
Channel:6
1:0
Kick      [ ]





2:1






3:2
Kick      [ ]
Sample2




4:3






5:0
Kick      [ ]





6:1






7:2
Kick      [ ]
Sample2




8:3






9:0
Kick      [ ]





10:1






11:2
Kick      [ ]
Sample2




12:3






13:0
Kick      [ ]





14:1






15:2
Kick      [ ]
Sample2




16:3













55
2000000000
Blank.wav
22050
temp/sample2.wav
44100
Blank.wav
0
Blank.wav
0
Blank.wav
0
/no/such/folder/sound.wav
11025
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
Blank.wav
0
